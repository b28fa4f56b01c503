/*
 * Packs and unpacks colours with red in the low byte: 0x0000ff is red.
 */
#include "ui/colors.h"

namespace vt {

QColor colorFromBgr(int bgr) {
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

int bgrFromColor(const QColor& color) {
    return (color.blue() << 16) | (color.green() << 8) | color.red();
}

} // namespace vt
