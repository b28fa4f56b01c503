/*
 * Checks the program's pictures by size, transparency and a few sampled pixels instead of
 * comparing them with stored images. Fixed-size pictures and cursor frames come first, then the
 * toolbar and tree icons, and last the application icon, once for each row of a size table. The
 * share of opaque pixels tells a drawn icon from an empty one, and colour differences between two
 * sample points show that the flame stands out from its tile.
 */
#include "ui/pictures.h"

#include <QtTest>

using namespace vt;

namespace {

// Share of the pixels that are at least half opaque.
double coverage(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) >= 128;
    // The cast keeps the division from being an integer one, which would give 0 for anything less
    // than full cover. An image without pixels gives NaN, which fails every "greater than" check.
    return double(covered) / (image.width() * image.height());
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void picturesHaveTheirDesignSizes() {
        QCOMPARE(loginPicture().size(), QSize(457, 277));
        QCOMPARE(bannerPicture(885).size(), QSize(885, 48));
        QCOMPARE(bannerPicture(1600).size(), QSize(1600, 48));
        // A banner of width 0 must still yield a usable picture.
        QVERIFY(!bannerPicture(0).isNull());
        QVERIFY(!aboutPicture().isNull());
        QCOMPARE(cursorFrames().size(), 8);
        for (const QImage& frame : cursorFrames())
            QCOMPARE(frame.size(), QSize(32, 32));
    }

    void decorationIsAFlameOnTransparency() {
        const QImage decoration = shapedDecoration();
        QCOMPARE(decoration.size(), QSize(173, 172));
        QVERIFY(decoration.hasAlphaChannel());
        QCOMPARE(qAlpha(decoration.pixel(0, 0)), 0);
        // (172, 171) is the last pixel of a 173 × 172 image, the corner opposite (0, 0).
        QCOMPARE(qAlpha(decoration.pixel(172, 171)), 0);
        QCOMPARE(qAlpha(decoration.pixel(86, 120)), 255);
    }

    void everyIconIsDrawn() {
        for (auto which :
             {ToolbarIcon::Refresh, ToolbarIcon::AddCustomer, ToolbarIcon::MonthReading,
              ToolbarIcon::Payment, ToolbarIcon::Print, ToolbarIcon::FullList,
              ToolbarIcon::TemporaryBackup, ToolbarIcon::Close}) {
            const QImage image = toolbarIcon(which).pixmap(32, 32).toImage();
            QCOMPARE(image.size(), QSize(32, 32));
            // Of 1024 pixels, at least 154 must be half opaque or more.
            QVERIFY(coverage(image) > 0.15);
        }
        for (auto which : {TreeIcon::VillageClosed, TreeIcon::VillageOpen, TreeIcon::Customer,
                           TreeIcon::CustomerSelected})
            QVERIFY(!treeIcon(which).pixmap(16, 16).isNull());
        QVERIFY(!appIcon().pixmap(256, 256).isNull());
        // the open village and the selected customer look different from their plain forms
        QVERIFY(treeIcon(TreeIcon::VillageOpen).pixmap(32, 32).toImage() !=
                treeIcon(TreeIcon::VillageClosed).pixmap(32, 32).toImage());
        QVERIFY(treeIcon(TreeIcon::CustomerSelected).pixmap(32, 32).toImage() !=
                treeIcon(TreeIcon::Customer).pixmap(32, 32).toImage());
    }

    // The desktop's icon files are these pictures: one per size, a blue tile with transparent
    // corners and the flame in its middle, and the window icon holds the same sizes.
    void appIconAtEverySize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", size) << size;
    }
    void appIconAtEverySize() {
        QFETCH(int, size);
        QVERIFY(appIconSizes().contains(size));
        const QImage image = appIconPicture(size);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(coverage(image) > 0.8);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
        // Sample points scale with the icon: at size 16 the tile is read at (2, 8) and the heart
        // at (8, 12). Both comparisons are relative, so exact shades may change.
        const QColor tile = image.pixelColor(size / 8, size / 2);
        QVERIFY(tile.blue() > tile.red() + 50);
        const QColor heart = image.pixelColor(size / 2, size * 3 / 4); // the flame's pale heart
        QVERIFY(heart.red() > tile.red() + 100);
        QVERIFY(appIcon().availableSizes().contains(QSize(size, size)));
    }
};

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
