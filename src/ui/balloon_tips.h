#pragma once

#include <QString>
#include <QWidget>

namespace vt {

// Tooltips drawn as balloons: pale yellow with a thin border, in the given font. Set the returned
// style sheet on a window and its controls' tooltips take that look.
QString balloonTipStyle(const QString& fontFamily, int pointSize);

// Attaches a balloon tooltip to a control; an empty text removes it. "\r\n" line breaks are kept
// as line breaks.
void setBalloonTip(QWidget* widget, const QString& text);

} // namespace vt
