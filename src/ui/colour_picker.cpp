/*
 * Draws a button with a swatch of colour_ and lets a click replace it: openDialog() hands the
 * dialog's result to choose(), which stores and reports it.
 */
#include "ui/colour_picker.h"

#include "ui/colors.h"

#include <QColorDialog>
#include <QPainter>

namespace vt {

ColourPicker::ColourPicker(QWidget* parent) : QPushButton(parent) {
    setAccessibleName(QStringLiteral("颜色"));
    connect(this, &QPushButton::clicked, this, &ColourPicker::openDialog);
}

void ColourPicker::setColour(int bgr) {
    colour_ = bgr;
    update();
}

void ColourPicker::choose(int bgr) {
    setColour(bgr);
    Q_EMIT colourChosen(bgr);
}

void ColourPicker::openDialog() {
    const QColor chosen =
        QColorDialog::getColor(colorFromBgr(colour_), window(), QStringLiteral("颜色"));
    // A cancelled dialog returns an invalid colour; colour_ then stays and nothing is reported.
    if (chosen.isValid())
        choose(bgrFromColor(chosen));
}

void ColourPicker::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(colorFromBgr(colour_));
    painter.drawRect(rect().adjusted(5, 5, -6, -6));
}

} // namespace vt
