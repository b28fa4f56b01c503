#include "ui/picture_window.h"

#include "ui/pictures.h"

#include <QBitmap>
#include <QPainter>

namespace vt {

PictureWindow::PictureWindow(QWidget* owner)
    // Kept on top: some window managers stack a modal owner above its own tool windows.
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowStaysOnTopHint),
      picture_(shapedDecoration()) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(QStringLiteral("装饰图片"));
    setFixedSize(picture_.size());
    // the outline follows the picture: a pixel at least half opaque belongs to the window
    setMask(QBitmap::fromImage(picture_.createAlphaMask(Qt::ThresholdAlphaDither)));
    setWindowOpacity(opacity / 255.0);
}

void PictureWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

} // namespace vt
