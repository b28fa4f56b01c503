#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace vt {

// A picture with water ripples on it.
//
// The surface is the classic pair of height maps: every step the new height of a point is half the
// sum of its four neighbours in the current map minus its height in the map before, damped a
// little, and the picture is drawn displaced by the slope of the surface (refraction). A timer
// advances the surface about 30 times a second, and only while there are waves on it or rain is
// falling; a flat surface stops the timer and shows the plain picture.
//
// The parameters keep the meaning the login window gives them:
//  - initialise(picture, depth, light): `depth` is how strongly a slope bends the picture (the
//    offset in pixels is slope * depth / 256; the login window uses 10); `light` strengthens the
//    soft highlight on slopes facing the light (0 = the natural sheen the login window uses,
//    up to 16 = glossy).
//  - dropRipple(point, radius, strength): raises a round bump of `radius` pixels and `strength`
//    height units at the point (in this widget's coordinates). The mouse drops 2 / 256.
//  - startPreset(interval, radius, strength): rain. Every `interval` steps (a step is about 33 ms)
//    one drop of `radius` and `strength` falls at a random place, until clearEffect() or
//    endEffect(). The login window's presets (5,4,250), (5,3,250) and (4,2,180) are showers of
//    stronger or lighter drops, (250,5,10) a faint drop every eight seconds or so. Calling it again
//    with other values changes the rain without disturbing the waves already on the surface.
//  - clearEffect(): stops the rain and smooths the surface at once.
//  - endEffect(): as clearEffect(), and the effect no longer reacts to drops or presets until it is
//    initialised again. The plain picture stays.
//
// The widget reports the mouse with pointerMoved() and pressed(); whether that drops ripples is
// the owner's decision.
class RippleEffect : public QWidget {
    Q_OBJECT
public:
    explicit RippleEffect(QWidget* parent = nullptr);

    void initialise(const QImage& picture, int depth, int light);
    void dropRipple(QPoint point, int radius, int strength);
    void startPreset(int interval, int radius, int strength);
    void clearEffect();
    void endEffect();

    bool isInitialised() const { return initialised_; }
    // True while the surface moves (the timer runs).
    bool isMoving() const { return timer_.isActive(); }
    // The picture as drawn now.
    const QImage& currentImage() const { return frame_; }
    // Advances the surface by one step and redraws; the timer calls it.
    void step();

    QSize sizeHint() const override;

Q_SIGNALS:
    void pointerMoved(QPoint point);
    void pressed(QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void dropAt(int x, int y, int radius, int strength);
    void render();
    void flatten();
    void wake();
    QPoint toPicture(QPoint widgetPoint) const;

    QImage source_;
    QImage frame_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;            // width + 2: the maps have a border row and column of zeros
    std::vector<int> current_;  // heights now
    std::vector<int> previous_; // heights one step before; the next step is written over it
    int depth_ = 10;
    int light_ = 0;
    bool initialised_ = false;
    bool previousCalm_ = false; // the step before was already calm
    int rainInterval_ = 0;
    int rainRadius_ = 0;
    int rainStrength_ = 0;
    int tick_ = 0;
    QTimer timer_;
};

} // namespace vt
