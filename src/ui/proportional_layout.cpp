/*
 * Resizes a window's child controls along with it, and stores window places and sizes in the
 * program settings. record() must run before apply() has any effect. Each apply() starts again
 * from the recorded rectangles, not the current ones, so rounding losses do not add up over many
 * resizes.
 */
#include "ui/proportional_layout.h"

#include "session/program_settings.h"

namespace vt {

namespace {

int scaledLength(int length, int to, int from) {
    // Multiplies before dividing and truncates last: 100 in a window grown from 530 to 650 becomes
    // 122 (122.64).
    return int(double(length) * double(to) / double(from));
}

} // namespace

void ProportionalLayout::record(QWidget* window) {
    size_ = window->size();
    rects_.clear();
    children_.clear();
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child dialogs are windows of their own, placed in screen coordinates, so they are not
        // scaled.
        if (child->isWindow())
            continue;
        rects_.insert(child, child->geometry());
        children_.append(child);
    }
}

QRect ProportionalLayout::scaled(const QWidget* child, QSize size) const {
    const auto it = rects_.constFind(child);
    // An empty recorded size would mean dividing by zero.
    if (it == rects_.constEnd() || size_.isEmpty())
        return child->geometry();
    const QRect& r = *it;
    return QRect(scaledLength(r.x(), size.width(), size_.width()),
                 scaledLength(r.y(), size.height(), size_.height()),
                 scaledLength(r.width(), size.width(), size_.width()),
                 scaledLength(r.height(), size.height(), size_.height()));
}

void ProportionalLayout::apply(QSize size) const {
    if (size_.isEmpty())
        return;
    for (const QPointer<QWidget>& child : children_) {
        // The QPointer turns null when a control is deleted. The raw keys in rects_ do not, so
        // only live children are looked up.
        if (child) {
            child->setGeometry(scaled(child, size));
            child->update();
        }
    }
}

QRect RememberedGeometry::read(const QString& programFolder) const {
    // Prefix "窗口1" with letter "z" reads section "窗口1z", key "窗口1.z"; writeValue() must build the
    // same names.
    const auto value = [&](const char* letter, int defaultValue, NumberRange range) {
        const QString l = QString::fromLatin1(letter);
        return readSettingNumber(programFolder, prefix + l, prefix + QLatin1Char('.') + l,
                                 {defaultValue, range});
    };
    QRect g(value("z", defaults.left(), kWindowPlaceRange),
            value("d", defaults.top(), kWindowPlaceRange),
            value("k", defaults.width(), kWindowSizeRange),
            value("g", defaults.height(), kWindowSizeRange));
    // A size that cannot be a window (edited by hand) gives the default size.
    if (g.width() <= 0 || g.height() <= 0)
        g.setSize(defaults.size());
    return g;
}

namespace {

void writeValue(const QString& programFolder, const QString& prefix, const char* letter,
                int value) {
    const QString l = QString::fromLatin1(letter);
    writeSettingNumber(programFolder, prefix + l, prefix + QLatin1Char('.') + l, value);
}

} // namespace

// Writes the place alone, so the stored size survives a move.
void RememberedGeometry::savePosition(const QString& programFolder, QPoint topLeft) const {
    writeValue(programFolder, prefix, "z", topLeft.x());
    writeValue(programFolder, prefix, "d", topLeft.y());
}

void RememberedGeometry::save(const QString& programFolder, const QRect& geometry) const {
    writeValue(programFolder, prefix, "k", geometry.width());
    writeValue(programFolder, prefix, "g", geometry.height());
    savePosition(programFolder, geometry.topLeft());
}

} // namespace vt
