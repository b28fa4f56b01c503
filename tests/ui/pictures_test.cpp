/*
 * Holds the built-in pictures, icons and cursor frames to their agreed pixel sizes and looks for
 * signs that something was drawn on them. Plain images are asked for their size directly, while
 * icons are first rendered to a pixmap, and for the toolbar turned into an image whose pixels can
 * be counted or compared. The tests share no state, so they can run in whatever order.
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
    // The cast makes the division fractional. An image without pixels would give 0/0, so the
    // caller checks the size first.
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
        // Zero is the edge case: even without a width the banner must come back as a usable image.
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
        // The picture is 173 × 172, so (172, 171) is its last pixel, the corner opposite (0, 0).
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
            // Of 32 × 32 = 1024 pixels at least 154 must be mostly opaque, which an empty or
            // nearly empty icon fails.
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
};

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
