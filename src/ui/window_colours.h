#pragma once

#include <QString>
#include <QWidget>

namespace vt {

// Gives a control the configured background and text colours (24-bit BGR values): the window
// and base colours become the background, the window-text and text colours the text colour.
// Disabled controls show their text half-way to the background.
void setControlColours(QWidget* widget, int background, int text);
// A style sheet that draws every edit box of a window in the two colours with a thin border
// half-way between them, so that boxes stay visible when their background is the window's.
QString boxBorderStyle(int background, int text);
// Only the background colour (the window itself).
void setBackgroundColour(QWidget* widget, int background);

} // namespace vt
