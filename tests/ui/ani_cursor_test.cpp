/*
 * Tests the reader and the player of animated cursors, mostly on small files that buildAniFile()
 * makes in memory and the tests then patch at fixed offsets. The frames differ only in the colour
 * of their square, so the pixel at (6, 6) tells which frame is shown. One test loads a cursor from
 * the assets folder, and the last one plays a cursor on real widgets.
 */
#include "support/temp_folder.h"
#include "ui/ani_cursor.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

using namespace vt;

namespace {

// A 32 x 32 frame: transparent, with an opaque square of the given colour at (4, 4)-(11, 11).
QImage squareFrame(QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is returned.
    QPainter(&image).fillRect(4, 4, 8, 8, colour);
    return image;
}

QString shippedCursor() {
    return QStringLiteral(VELTRANE_FIXTURES "/../../assets/123.ani");
}

// Overwrites four bytes in place, low byte first as RIFF files want it; `at + 4` must lie within
// the data.
void putU32(QByteArray& data, qsizetype at, quint32 value) {
    qToLittleEndian(value, data.data() + at);
}

// Offsets inside a file written by buildAniFile: "anih" body starts at 20.
constexpr qsizetype stepsAt = 20 + 8;
// The body of "anih" holds the frame count at +4, the step count at +8 and the flags at +32.
constexpr qsizetype flagsAt = 20 + 32;

} // namespace

class AniCursorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsFramesOrderHotspotAndTiming() {
        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
        QList<QImage> frames;
        for (const QColor& c : colours)
            frames.append(squareFrame(c));
        // The hot spot has different x and y, so swapped coordinates would show.
        const auto cursor = parseAnimatedCursor(buildAniFile(frames, QPoint(5, 7), 9));
        QVERIFY(cursor);
        QCOMPARE(cursor->frames.size(), 3);
        QCOMPARE(cursor->jiffies, QList<int>({9, 9, 9}));
        for (int i = 0; i < 3; ++i) {
            const QCursor& frame = cursor->frames.at(i);
            QCOMPARE(frame.hotSpot(), QPoint(5, 7));
            const QImage image = frame.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(32, 32));
            // (6, 6) lies inside the square of 4 to 11, and (20, 20) outside it, where the frame
            // must still be transparent.
            QCOMPARE(image.pixelColor(6, 6), colours.at(i));
            QCOMPARE(image.pixelColor(20, 20).alpha(), 0);
        }
    }

    void sequenceAndRateChunksDecideTheSteps() {
        // frames A and B played A, B, A, B, B with their own rates
        QByteArray file = buildAniFile({squareFrame(Qt::red), squareFrame(Qt::blue)}, {}, 4);
        // Five steps over two frames, which only a sequence can describe.
        putU32(file, stepsAt, 5);
        // Bit 0 says that the frames are icons, bit 1 that a sequence chunk is present.
        putU32(file, flagsAt, 0x3);
        QByteArray extra;
        // Appends one RIFF chunk: a four-letter id, the body's size and the body. Five values make
        // a body of 20 bytes; multiples of four are even, so no padding byte is needed.
        auto chunk = [&](const char* id, QList<quint32> values) {
            extra.append(id, 4);
            QByteArray body(4 * values.size(), '\0');
            for (int i = 0; i < values.size(); ++i)
                putU32(body, 4 * i, values.at(i));
            QByteArray size(4, '\0');
            putU32(size, 0, quint32(body.size()));
            extra.append(size).append(body);
        };
        chunk("seq ", {0, 1, 0, 1, 1});
        chunk("rate", {1, 2, 3, 4, 5});
        file.append(extra);
        // The size at offset 4 counts everything after the first eight bytes, so it is set again
        // once the chunks are appended.
        putU32(file, 4, quint32(file.size() - 8));

        const auto cursor = parseAnimatedCursor(file);
        QVERIFY(cursor);
        QCOMPARE(cursor->jiffies, QList<int>({1, 2, 3, 4, 5}));
        QList<QColor> seen;
        for (const QCursor& c : cursor->frames)
            seen.append(c.pixmap().toImage().pixelColor(6, 6));
        QCOMPARE(seen, QList<QColor>({Qt::red, Qt::blue, Qt::red, Qt::blue, Qt::blue}));

        // a sequence pointing past the last frame is refused
        QByteArray wrong = file;
        // Skips the chunk's eight-byte header and four values to reach the fifth step. The frames
        // are 0 and 1, so 2 is the first index out of range.
        putU32(wrong, wrong.indexOf("seq ") + 8 + 4 * 4, 2);
        QVERIFY(!parseAnimatedCursor(wrong));
    }

    void shippedCursorLoadsWithSeveralFrames() {
        const auto cursor = loadAnimatedCursor(shippedCursor());
        QVERIFY(cursor);
        QVERIFY(cursor->frames.size() > 1);
        QCOMPARE(cursor->frames.size(), cursor->jiffies.size());
        QCOMPARE(cursor->frames.first().pixmap().size(), QSize(32, 32));
        QCOMPARE(cursor->frames.first().hotSpot(), QPoint(1, 1));
    }

    void badFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = buildAniFile({squareFrame(Qt::red), squareFrame(Qt::blue)}, {}, 4);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a cursor at all, just some text");
        // The length is given because the text contains zero bytes, at which it would otherwise
        // end.
        QTest::newRow("riff but not acon") << QByteArray("RIFF\x04\0\0\0WAVE", 12);
        // The cuts run from the bare 12-byte RIFF header to a file that lacks just its last byte.
        for (qsizetype cut :
             {qsizetype(12), qsizetype(40), qsizetype(100), good.size() / 2, good.size() - 1})
            QTest::newRow(qPrintable(QStringLiteral("truncated at %1").arg(cut))) << good.left(cut);
        QByteArray noFrames = good;
        putU32(noFrames, 20 + 4, 0);
        QTest::newRow("no frames") << noFrames;
        QByteArray moreFramesThanIcons = good;
        // The header promises three frames while the file still holds two icons.
        putU32(moreFramesThanIcons, 20 + 4, 3);
        QTest::newRow("more frames than icons") << moreFramesThanIcons;
        QByteArray rawFrames = good;
        putU32(rawFrames, flagsAt, 0);
        QTest::newRow("frames not icons") << rawFrames;
        QByteArray brokenIcon = good;
        // Past the chunk header of 8 bytes, the icon directory of 6 and its single entry of 16
        // begins the image itself.
        const qsizetype dib = brokenIcon.indexOf("icon") + 8 + 22;
        // Forty bytes replace forty, so the chunk sizes stay right and only decoding the frame can
        // fail.
        brokenIcon.replace(dib, 40, QByteArray(40, '\x7f'));
        QTest::newRow("frame that does not decode") << brokenIcon;
    }

    void badFilesAreRefused() {
        QFETCH(QByteArray, data);
        QVERIFY(!parseAnimatedCursor(data));
    }

    void missingFileGivesNothing() {
        test::TempFolder folder;
        QVERIFY(!loadAnimatedCursor(folder.file(QStringLiteral("123.ani"))));
    }

    void playerStepsThroughTheFramesOnItsWidgets() {
        const auto cursor = parseAnimatedCursor(
            buildAniFile({squareFrame(Qt::red), squareFrame(Qt::blue)}, QPoint(2, 3), 1));
        QVERIFY(cursor);
        // Held by pointer so that it can be destroyed while the player is running.
        auto label = std::make_unique<QLabel>();
        QLabel kept;
        AnimatedCursorPlayer player(*cursor);
        player.addWidget(label.get());
        player.addWidget(&kept);
        // The cursor is already on the widget before start().
        QCOMPARE(kept.cursor().hotSpot(), QPoint(2, 3));
        player.start();
        label.reset(); // a widget that goes away is forgotten
        // QTRY_VERIFY runs the event loop while it waits, which lets the player's steps happen.
        // Step 0 after step 1 shows that the animation starts over.
        QTRY_VERIFY(player.currentStep() == 1);
        QCOMPARE(kept.cursor().pixmap().toImage().pixelColor(6, 6), QColor(Qt::blue));
        QTRY_VERIFY(player.currentStep() == 0);
        QCOMPARE(kept.cursor().pixmap().toImage().pixelColor(6, 6), QColor(Qt::red));
    }
};

// QTEST_MAIN creates the QApplication that cursors, pixmaps and labels need.
QTEST_MAIN(AniCursorTest)
#include "ani_cursor_test.moc"
