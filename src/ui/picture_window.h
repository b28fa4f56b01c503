#pragma once

#include <QImage>
#include <QWidget>

namespace vt {

// A small frameless window cut to the shape of the decoration picture and drawn half transparent
// (opacity 120 of 255). It floats beside the help window that owns it.
class PictureWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int opacity = 120; // of 255

    explicit PictureWindow(QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

} // namespace vt
