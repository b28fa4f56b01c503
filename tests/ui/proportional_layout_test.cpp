/*
 * Checks how windows keep their proportions and remember their place. The layout records the
 * children's rectangles once and works out every later size from them, so rounding cannot add up
 * over repeated resizes. The geometry objects read and write left, top, width and height in the
 * folder's ini file, each under keys of its own and with a default for each value.
 */
#include "platform/ini_file.h"
#include "session/program_settings.h"
#include "support/temp_folder.h"
#include "support/window_geometry.h"
#include "ui/proportional_layout.h"

#include <QLabel>
#include <QtTest>

using namespace vt;

class ProportionalLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void childrenScaleWithTheWindowTruncated() {
        QWidget window;
        window.resize(359, 270);
        auto* label = new QLabel(&window);
        label->setGeometry(25, 30, 64, 16);
        auto* grandchild = new QLabel(label);
        grandchild->setGeometry(1, 1, 10, 10);
        ProportionalLayout layout;
        // Must come before apply(), which scales from the rectangles and the window size recorded
        // here.
        layout.record(&window);
        layout.apply(QSize(530, 330));
        // 25 × 530/359 = 36.9, 30 × 330/270 = 36.7, 64 × 530/359 = 94.5, 16 × 330/270 = 19.6
        QCOMPARE(label->geometry(), QRect(36, 36, 94, 19));
        // Only direct children are scaled; a widget inside the label keeps its place relative to
        // it.
        QCOMPARE(grandchild->geometry(), QRect(1, 1, 10, 10));
        // always from the recorded rectangles: going back gives them exactly
        layout.apply(QSize(359, 270));
        QCOMPARE(label->geometry(), QRect(25, 30, 64, 16));
    }

    void geometryKeysReadWithDefaultsAndWriteBack() {
        test::TempFolder folder;
        QCOMPARE(kPaymentWindowGeometry.read(folder.path()), QRect(100, 100, 530, 330));
        QCOMPARE(kCustomerWindowGeometry.read(folder.path()), QRect(100, 100, 650, 500));

        kCustomerWindowGeometry.save(folder.path(), QRect(20, 30, 700, 520));
        QCOMPARE(test::storedGeometry(folder.path(), 2, "z"), QStringLiteral("20"));
        QCOMPARE(test::storedGeometry(folder.path(), 2, "d"), QStringLiteral("30"));
        QCOMPARE(test::storedGeometry(folder.path(), 2, "k"), QStringLiteral("700"));
        QCOMPARE(test::storedGeometry(folder.path(), 2, "g"), QStringLiteral("520"));
        QCOMPARE(kCustomerWindowGeometry.read(folder.path()), QRect(20, 30, 700, 520));
        // the payment window's keys are its own
        QCOMPARE(kPaymentWindowGeometry.read(folder.path()), QRect(100, 100, 530, 330));

        // Writes left and top only, so the size still reads as the default. A negative left edge
        // is kept as it is.
        kPaymentWindowGeometry.savePosition(folder.path(), QPoint(-5, 7));
        QCOMPARE(kPaymentWindowGeometry.read(folder.path()), QRect(-5, 7, 530, 330));
    }

    void aSizeThatCannotBeAWindowGivesTheDefaultSize() {
        test::TempFolder folder;
        const QString ini = folder.file(QStringLiteral("peizi.ini"));
        iniWrite(ini, QStringLiteral("窗口1k"), QStringLiteral("窗口1.k"), QStringLiteral("0"));
        iniWrite(ini, QStringLiteral("窗口1g"), QStringLiteral("窗口1.g"), QStringLiteral("abc"));
        iniWrite(ini, QStringLiteral("窗口1z"), QStringLiteral("窗口1.z"), QStringLiteral("40"));
        // Width 0 and height "abc" fall back to 530 and 330, while the valid left edge of 40 is
        // kept. The top was never written, so it is 100.
        QCOMPARE(kPaymentWindowGeometry.read(folder.path()), QRect(40, 100, 530, 330));
    }
};

QTEST_MAIN(ProportionalLayoutTest)
#include "proportional_layout_test.moc"
