#include "ui/fitted_text.h"

#include <QLabel>

namespace vt {

bool labelTextFits(const QLabel* label, const QSize& room) {
    if (label->text().isEmpty())
        return true;
    // A word-wrapped label lays its text out for a width as it will paint it.
    return label->heightForWidth(room.width()) <= room.height();
}

void fitLabelText(QLabel* label, const QFont& font, const QSize& room, qreal minimumPointSize) {
    label->setFont(font);
    const qreal start = font.pointSizeF();
    if (start <= 0)
        return; // a font sized in pixels is left as it is
    QFont smaller = font;
    for (qreal size = start - 0.5; size >= minimumPointSize && !labelTextFits(label, room);
         size -= 0.5) {
        smaller.setPointSizeF(size);
        label->setFont(smaller);
    }
}

} // namespace vt
