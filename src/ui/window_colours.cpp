/*
 * Turns configured colour numbers into what the widgets show: a palette set straight on a widget,
 * or a style sheet text that the caller applies itself. Both controls and edit boxes take the tone
 * half-way between text and background from blend(), for disabled text and for the box border.
 */
#include "ui/window_colours.h"

#include "ui/colors.h"

namespace vt {

namespace {

QColor blend(const QColor& a, const QColor& b) {
    // Integer division rounds down, so black and white give 127 in each channel; alpha is not
    // carried over.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

QString boxBorderStyle(int background, int text) {
    const QColor back = colorFromBgr(background);
    const QColor fore = colorFromBgr(text);
    const QColor half = blend(back, fore);
    return QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3; "
                          "padding: 0px 2px; } QLineEdit:disabled { color: %3; }")
        .arg(back.name(), fore.name(), half.name());
}

void setBackgroundColour(QWidget* widget, int background) {
    QPalette palette = widget->palette();
    const QColor colour = colorFromBgr(background);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, colour);
        palette.setColor(group, QPalette::Base, colour);
    }
    widget->setPalette(palette);
    // Without this, a plain child widget lets its parent's background show through and the Window
    // colour set above stays unseen.
    widget->setAutoFillBackground(true);
}

void setControlColours(QWidget* widget, int background, int text) {
    const QColor back = colorFromBgr(background);
    const QColor fore = colorFromBgr(text);
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // A disabled control given black on white shows its text as grey 127.
        const QColor shown = group == QPalette::Disabled ? blend(fore, back) : fore;
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::WindowText, shown);
        palette.setColor(group, QPalette::Text, shown);
    }
    widget->setPalette(palette);
}

} // namespace vt
