#pragma once

#include <QColor>

namespace vt {

// Colours are stored as 24-bit BGR integers: blue * 65536 + green * 256 + red.
QColor colorFromBgr(int bgr);
int bgrFromColor(const QColor& color);

} // namespace vt
