/*
 * Animates water ripples over a picture with two height maps that change places on each timer
 * step. initialise() must come first: until then, and after endEffect(), new drops and rain are
 * ignored. Drops raise heights in the current map and start the timer; step() spreads the waves,
 * render() bends the picture into frame_, and paintEvent() shows that frame. When the water has
 * come to rest the maps are flattened and the timer stops, unless rain is set.
 */
#include "ui/ripple_effect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdlib>

namespace vt {

namespace {

constexpr int stepMs = 33;      // about 30 steps a second
constexpr int dampingShift = 5; // each step loses 1/32 of the height, and one unit more
constexpr int calmHeight = 2;   // heights this small bend the picture by less than a pixel
constexpr int maxHeight = 4096; // drops pile up to this at most

} // namespace

RippleEffect::RippleEffect(QWidget* parent) : QWidget(parent) {
    // Without tracking, pointerMoved would come only while a button is held down.
    setMouseTracking(true);
    // Holds because paintEvent() covers the whole widget in each of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(stepMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &RippleEffect::step);
}

void RippleEffect::initialise(const QImage& picture, int depth, int light) {
    timer_.stop();
    // RGB32 stores one QRgb per pixel, which the casts in render() rely on.
    source_ = picture.convertToFormat(QImage::Format_RGB32);
    frame_ = source_.copy();
    width_ = source_.width();
    height_ = source_.height();
    // A border of one cell on each side stays at 0, so neighbours can be read at the picture's
    // edge without a bounds check. A 457 x 277 picture takes 459 x 279 cells.
    stride_ = width_ + 2;
    const size_t cells = size_t(stride_) * size_t(height_ + 2);
    current_.assign(cells, 0);
    previous_.assign(cells, 0);
    depth_ = std::clamp(depth, 0, 64);
    light_ = std::clamp(light, 0, 16);
    rainInterval_ = 0;
    tick_ = 0;
    previousCalm_ = false;
    initialised_ = !source_.isNull();
    updateGeometry();
    update();
}

void RippleEffect::dropRipple(QPoint point, int radius, int strength) {
    if (!initialised_)
        return;
    const QPoint p = toPicture(point);
    dropAt(p.x(), p.y(), radius, strength);
    wake();
}

void RippleEffect::startPreset(int interval, int radius, int strength) {
    if (!initialised_)
        return;
    // Counted in steps: 30 gives a drop about every second. 0 stops the rain and lets the ripples
    // under way fade out.
    rainInterval_ = std::max(interval, 0);
    rainRadius_ = radius;
    rainStrength_ = strength;
    if (rainInterval_ > 0)
        wake();
}

void RippleEffect::clearEffect() {
    rainInterval_ = 0;
    flatten();
}

void RippleEffect::endEffect() {
    clearEffect();
    // The maps are empty from here on, and this flag keeps step() and new drops from indexing
    // them. The picture itself stays and is still painted.
    initialised_ = false;
    current_ = {};
    previous_ = {};
}

QSize RippleEffect::sizeHint() const {
    return source_.isNull() ? QSize(457, 277) : source_.size();
}

void RippleEffect::step() {
    if (!initialised_) {
        timer_.stop();
        return;
    }
    ++tick_;
    // Testing the interval first also avoids a modulo by zero.
    if (rainInterval_ > 0 && tick_ % rainInterval_ == 0) {
        auto* random = QRandomGenerator::global();
        dropAt(random->bounded(width_), random->bounded(height_), rainRadius_, rainStrength_);
    }

    // The new map is written over the old one, then the two change places.
    int biggest = 0;
    for (int y = 1; y <= height_; ++y) {
        const int* cur = current_.data() + size_t(y) * stride_;
        int* next = previous_.data() + size_t(y) * stride_;
        for (int x = 1; x <= width_; ++x) {
            // Half the sum of the four neighbours, less this cell's height two steps back, which
            // next[x] still holds until it is overwritten. With one neighbour at 64 and the rest
            // 0: 32 - 0 = 32, damping takes 1, the extra unit leaves 30.
            int h =
                ((cur[x - 1] + cur[x + 1] + cur[x - stride_] + cur[x + stride_]) >> 1) - next[x];
            h -= h >> dampingShift;
            // the shift alone never brings small heights to rest
            if (h > 0)
                --h;
            else if (h < 0)
                ++h;
            next[x] = h;
            biggest = std::max(biggest, std::abs(h));
        }
    }
    current_.swap(previous_);

    const bool calm = biggest <= calmHeight;
    // One calm map is not enough: a swinging wave passes through zero while the other map still
    // holds its motion.
    if (calm && previousCalm_) {
        flatten();
        // flatten() has stopped the timer, and the rain needs it running to count towards its next
        // drop.
        if (rainInterval_ > 0)
            wake();
        return;
    }
    previousCalm_ = calm;
    render();
    update();
}

void RippleEffect::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frame_.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    if (frame_.size() == size())
        painter.drawImage(0, 0, frame_);
    else
        painter.drawImage(rect(), frame_);
}

void RippleEffect::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT pointerMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void RippleEffect::mousePressEvent(QMouseEvent* event) {
    Q_EMIT pressed(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void RippleEffect::dropAt(int x, int y, int radius, int strength) {
    // A drop centred outside the picture is ignored; one that only reaches over the edge is cut
    // off there.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // The limits also keep the product below in int range: at most 4096 * 4097.
    radius = std::clamp(radius, 1, 64);
    strength = std::clamp(strength, -maxHeight, maxHeight);
    const int r2 = radius * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        const int py = y + dy;
        if (py < 0 || py >= height_)
            continue;
        // Skips the border row and column, so row[px] is picture column px.
        int* row = current_.data() + size_t(py + 1) * stride_ + 1;
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx;
            // With radius 4 and strength 100 the middle gains 100 * 17 / 17 = 100 and the rim (d2
            // = 16) 100 * 1 / 17 = 5.
            const int d2 = dx * dx + dy * dy;
            if (px < 0 || px >= width_ || d2 > r2)
                continue;
            // a rounded bump: full strength in the middle, falling off to the rim
            const int h = row[px] + strength * (r2 - d2 + 1) / (r2 + 1);
            row[px] = std::clamp(h, -maxHeight, maxHeight);
        }
    }
    // Restarts the count of calm steps, so that a fresh drop is not flattened after a single one.
    previousCalm_ = false;
}

void RippleEffect::render() {
    const int lastX = width_ - 1;
    const int lastY = height_ - 1;
    for (int y = 0; y < height_; ++y) {
        const int* h = current_.data() + size_t(y + 1) * stride_ + 1;
        auto* out = reinterpret_cast<QRgb*>(frame_.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(source_.constScanLine(y));
        for (int x = 0; x < width_; ++x) {
            const int slopeX = h[x - 1] - h[x + 1];
            const int slopeY = h[x - stride_] - h[x + stride_];
            if (slopeX == 0 && slopeY == 0) {
                out[x] = in[x];
                continue;
            }
            // The shift divides by 256: slope 64 at depth 32 fetches the pixel 8 columns to the
            // right. Clamping repeats the edge pixels where the shift leads outside.
            const int sx = std::clamp(x + ((slopeX * depth_) >> 8), 0, lastX);
            const int sy = std::clamp(y + ((slopeY * depth_) >> 8), 0, lastY);
            QRgb pixel = reinterpret_cast<const QRgb*>(source_.constScanLine(sy))[sx];
            // light from the upper left: slopes facing it brighten, the others darken
            const int shade = std::clamp(((slopeX + slopeY) * (2 + light_)) >> 4, -80, 80);
            // Slopes 20 and 12 with light 6 give 32 * 8 / 16 = 16 on each channel. qRgb() keeps
            // only the low 8 bits, so an unclamped 260 would turn into 4.
            pixel = qRgb(std::clamp(qRed(pixel) + shade, 0, 255),
                         std::clamp(qGreen(pixel) + shade, 0, 255),
                         std::clamp(qBlue(pixel) + shade, 0, 255));
            out[x] = pixel;
        }
    }
}

void RippleEffect::flatten() {
    timer_.stop();
    std::fill(current_.begin(), current_.end(), 0);
    std::fill(previous_.begin(), previous_.end(), 0);
    previousCalm_ = false;
    // Puts back the unbent picture, since no further render() follows to do it.
    if (!source_.isNull())
        frame_ = source_.copy();
    update();
}

void RippleEffect::wake() {
    // start() on a running timer begins its interval anew, so drops in quick succession would hold
    // the animation back.
    if (initialised_ && !timer_.isActive())
        timer_.start();
}

QPoint RippleEffect::toPicture(QPoint widgetPoint) const {
    if (width() <= 0 || height() <= 0 || size() == source_.size())
        return widgetPoint;
    // Undoes the stretching in paintEvent(): in a widget 914 wide showing a picture of 457, x =
    // 100 becomes 50.
    return {widgetPoint.x() * width_ / width(), widgetPoint.y() * height_ / height()};
}

} // namespace vt
