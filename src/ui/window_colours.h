#pragma once

#include <QWidget>

namespace vt {

// Gives a control the configured background and text colours (24-bit BGR values): the window
// and base colours become the background, the window-text and text colours the text colour.
// Disabled controls show their text half-way to the background.
void setControlColours(QWidget* widget, int background, int text);
// Only the background colour (the window itself).
void setBackgroundColour(QWidget* widget, int background);

} // namespace vt
