#pragma once

#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace vt {

// An animated cursor as read from a RIFF "ACON" file (.ani): one cursor per step of the
// animation, in playing order, and how long each step shows in jiffies (1/60 s).
struct AnimatedCursor {
    QList<QCursor> frames;
    QList<int> jiffies;
};

// Reads an animated cursor. A missing, damaged or unsupported file, or a frame that cannot be
// decoded, gives nullopt.
std::optional<AnimatedCursor> loadAnimatedCursor(const QString& path);
std::optional<AnimatedCursor> parseAnimatedCursor(const QByteArray& data);

// Writes an animated cursor file: every image becomes one 32-bit cursor frame (at most 256 x 256)
// with the given hotspot, each shown for `jiffies` sixtieths of a second, in order.
QByteArray buildAniFile(const QList<QImage>& frames, QPoint hotspot, int jiffies);

// Plays an animated cursor on a set of widgets (and their children that do not set a cursor of
// their own). Widgets that go away are forgotten.
class AnimatedCursorPlayer : public QObject {
    Q_OBJECT
public:
    explicit AnimatedCursorPlayer(AnimatedCursor cursor, QObject* parent = nullptr);

    void addWidget(QWidget* widget);
    // Starts the animation from its first step; a one-step cursor just stays.
    void start();
    void stop();
    int currentStep() const { return step_; }

private:
    void show();
    void advance();

    AnimatedCursor cursor_;
    QList<QPointer<QWidget>> widgets_;
    QTimer timer_;
    int step_ = 0;
};

} // namespace vt
