#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace vt::test {

// What peizi.ini in `programFolder` keeps of the geometry of window `window` under `letter`
// (z, d, k, g: left, top, width, height; window 2 and "k" is the key 窗口2.k of section
// 窗口2k); "none" when nothing is kept.
QString storedGeometry(const QString& programFolder, int window, const char* letter);

// `rect` of a window laid out at `from`, as a window of `to` shows it: every side scaled and
// truncated.
QRect scaledRect(const QRect& rect, QSize from, QSize to);

} // namespace vt::test
