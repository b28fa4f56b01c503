/*
 * Drives the water effect step by step without a timer and judges it by the picture it returns. A
 * test hands over a picture, sets the size, adds drops or rain and then calls step(); isMoving()
 * tells whether the surface is still disturbed, and currentImage() shows the bent picture. Once
 * the surface is flat the picture must equal the original pixel for pixel.
 */
#include "ui/ripple_effect.h"

#include <QtTest>

using namespace vt;

namespace {

// Vertical stripes, so that any sideways bend of the picture shows in the pixels.
QImage stripes() {
    QImage image(120, 80, QImage::Format_RGB32);
    // Stripes are three pixels wide: x from 0 to 2 is dark, 3 to 5 light, and so on. Rows are
    // identical, so a purely vertical shift would not show.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x / 3) % 2 ? qRgb(250, 250, 250) : qRgb(20, 40, 160));
    return image;
}

// Counts differing pixels, not how much they differ. The second image must be at least as large as
// the first.
int changedPixels(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

// Steps the surface until it is flat; the number of steps taken, or -1 when it never settles.
int stepsUntilFlat(RippleEffect& effect, int limit = 3000) {
    // Steps before it looks, so the result is at least 1 and a positive number means the surface
    // settled. The limit keeps a surface that goes on moving from hanging the test.
    for (int i = 1; i <= limit; ++i) {
        effect.step();
        if (!effect.isMoving())
            return i;
    }
    return -1;
}

} // namespace

class RippleEffectTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDropBendsThePictureAndTheSurfaceComesToRest() {
        RippleEffect effect;
        const QImage picture = stripes();
        effect.initialise(picture, 10, 0);
        effect.resize(picture.size());
        QVERIFY(!effect.isMoving());

        effect.dropRipple(QPoint(60, 40), 2, 256);
        QVERIFY(effect.isMoving());
        for (int i = 0; i < 5; ++i)
            effect.step();
        QVERIFY(changedPixels(effect.currentImage(), picture) > 20);

        QVERIFY(stepsUntilFlat(effect) > 0);
        QCOMPARE(changedPixels(effect.currentImage(), picture), 0);
    }

    void manyStrongDropsStillSettle() {
        RippleEffect effect;
        effect.initialise(stripes(), 10, 8);
        effect.resize(120, 80);
        // corners, edges, piled-up drops and points outside the picture
        for (int i = 0; i < 50; ++i) {
            // Extreme heights of both signs, repeated 50 times, would expose a wave that feeds
            // itself instead of dying down.
            effect.dropRipple(QPoint(0, 0), 5, 4000);
            effect.dropRipple(QPoint(119, 79), 3, -4000);
            effect.dropRipple(QPoint(60, i), 4, 250);
            effect.dropRipple(QPoint(-10, 500), 4, 250);
        }
        QVERIFY(stepsUntilFlat(effect) > 0);
    }

    void rainKeepsMovingUntilCleared() {
        RippleEffect effect;
        const QImage picture = stripes();
        effect.initialise(picture, 10, 0);
        effect.resize(picture.size());
        effect.startPreset(5, 4, 250);
        QVERIFY(effect.isMoving());
        // Here -1 is the wanted result: 400 steps pass and the rain has not let the surface go
        // flat once.
        QCOMPARE(stepsUntilFlat(effect, 400), -1);

        // Clearing must stop the rain and flatten the surface at once, with no further step.
        effect.clearEffect();
        QVERIFY(!effect.isMoving());
        QCOMPARE(changedPixels(effect.currentImage(), picture), 0);
    }

    void anEndedEffectIgnoresDropsAndRain() {
        RippleEffect effect;
        const QImage picture = stripes();
        effect.initialise(picture, 10, 0);
        effect.resize(picture.size());
        effect.dropRipple(QPoint(30, 30), 2, 256);
        effect.endEffect();
        QVERIFY(!effect.isMoving());
        effect.dropRipple(QPoint(30, 30), 2, 256);
        effect.startPreset(4, 2, 180);
        QVERIFY(!effect.isMoving());
        QCOMPARE(changedPixels(effect.currentImage(), picture), 0);

        // A new initialise() makes the ended effect take drops again, and the size set earlier
        // still holds.
        effect.initialise(picture, 10, 0);
        effect.dropRipple(QPoint(30, 30), 2, 256);
        QVERIFY(effect.isMoving());
    }

    void pointsAreTakenInTheWidgetsScale() {
        // the picture drawn twice as large: a drop at widget (200, 20) lands at picture (100, 10)
        RippleEffect effect;
        const QImage picture = stripes();
        effect.initialise(picture, 10, 0);
        effect.resize(240, 160);
        effect.dropRipple(QPoint(200, 20), 2, 256);
        effect.step();
        const QImage frame = effect.currentImage();
        // After one step the wave is still close to its drop. The patch from x 90 to 119 and y 0
        // to 24 contains (100, 10) and must have changed, while the lower half must be untouched.
        // Without the scaling, x = 200 would lie outside the 120-pixel picture.
        QVERIFY(changedPixels(frame.copy(90, 0, 30, 25), picture.copy(90, 0, 30, 25)) > 0);
        QCOMPARE(changedPixels(frame.copy(0, 40, 120, 40), picture.copy(0, 40, 120, 40)), 0);
    }
};

QTEST_MAIN(RippleEffectTest)
#include "ripple_effect_test.moc"
