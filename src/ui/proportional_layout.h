#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

namespace vt {

// Keeps a window's controls in proportion to the window: the rectangles of its child controls are
// recorded once, and on every resize each is placed at its recorded rectangle scaled by the new
// width and height against the recorded ones (truncated to whole pixels).
class ProportionalLayout {
public:
    // Records the window's size and the rectangles of its direct child widgets as they stand.
    void record(QWidget* window);
    bool isRecorded() const { return !size_.isEmpty(); }
    QSize recordedSize() const { return size_; }
    // The rectangle of `child` at the window size `size`; its current geometry when not recorded.
    QRect scaled(const QWidget* child, QSize size) const;
    // Places every recorded child for the window size `size`.
    void apply(QSize size) const;

private:
    QSize size_;
    QHash<const QWidget*, QRect> rects_;
    QList<QPointer<QWidget>> children_;
};

// The four remembered values of a window in peizi.ini. Each value is the only key of a section of
// its own: section prefix + "z" / key prefix + ".z" for the left, "d" top, "k" width, "g" height.
struct RememberedGeometry {
    QString prefix; // "窗口1" (payment window), "窗口2" (customer window)
    QRect defaults;

    // The stored place and size; a missing file or key gives the default.
    QRect read(const QString& programFolder) const;
    // After a move: left and top.
    void savePosition(const QString& programFolder, QPoint topLeft) const;
    // After a resize: width, height, then left and top.
    void save(const QString& programFolder, const QRect& geometry) const;
};

inline const RememberedGeometry kPaymentWindowGeometry{QStringLiteral("窗口1"),
                                                       QRect(100, 100, 530, 330)};
inline const RememberedGeometry kCustomerWindowGeometry{QStringLiteral("窗口2"),
                                                        QRect(100, 100, 650, 500)};

} // namespace vt
