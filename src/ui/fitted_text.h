#pragma once

#include <QFont>
#include <QSize>

class QLabel;

namespace vt {

// True when the label's text, wrapped at its width, needs no more than `room` (measured from the
// label's top-left corner, margins included).
bool labelTextFits(const QLabel* label, const QSize& room);

// Gives a word-wrapped label `font`, or a smaller size of it where the text would not fit into
// `room` otherwise: the size steps down by half a point until it fits or reaches
// `minimumPointSize`. The label keeps its place and size.
void fitLabelText(QLabel* label, const QFont& font, const QSize& room, qreal minimumPointSize = 6);

} // namespace vt
