/*
 * Exercises the digit keypad from its text rules up to its life as a window. Keys are first run as
 * plain text changes through applyKeypadKey, then as mouse clicks on a real keypad, with the
 * result read back from the line edit. The later tests end the keypad in different ways and watch
 * a QPointer turn null, which shows that the object is destroyed and not merely hidden. Each
 * widget test builds its own Form, so nothing carries over between them.
 */
#include "ui/digit_keypad.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace vt;

namespace {

// A window with the box the keypad types into and a button elsewhere.
struct Form {
    // The window comes first because the other two members take its address as their parent; it
    // also owns and deletes them.
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QPushButton* elsewhere = new QPushButton(QStringLiteral("别处"), &window);

    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(elsewhere);
        window.move(100, 100);
        window.show();
        window.activateWindow();
    }
};

// Looks a key up by its exact caption and gives nullptr when none matches, so callers must pass a
// caption the keypad shows.
QPushButton* key(DigitKeypad& keypad, const QString& caption) {
    for (QPushButton* k : keypad.keys())
        if (k->text() == caption)
            return k;
    return nullptr;
}

} // namespace

class DigitKeypadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyRules_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("expected");
        const QString back = QStringLiteral("←");
        auto row = [](const char* name, const char* start, QStringList keys, const char* result) {
            QTest::newRow(name) << QString::fromUtf8(start) << keys << QString::fromUtf8(result);
        };
        using L = QStringList;
        const auto s = [](const char* t) { return QString::fromUtf8(t); };
        row("zero zero five on empty", "", L{s("0"), s("0"), s("5")}, "5");
        row("point five on empty", "", L{s("."), s("5")}, "0.5");
        row("a second point changes nothing", "", L{s("."), s("5"), s(".")}, "0.5");
        row("back removes only the last character", "12.5", L{back}, "12.");
        row("back on empty", "", L{back}, "");
        row("back twice", "120", L{back, back}, "1");
        row("point on a number", "12", L{s(".")}, "12.");
        // The new point is refused, yet the text still gains its missing zero.
        row("point before a leading point", ".5", L{s(".")}, "0.5");
        row("zero on empty", "", L{s("0")}, "0");
        row("zero on zero stays zero", "0", L{s("0")}, "0");
        row("zero after a number", "5", L{s("0")}, "50");
        row("zeros after the point stay", "0.", L{s("0"), s("0")}, "0.00");
        row("digit replaces a lone zero", "0", L{s("7")}, "7");
        row("digit after zero point", "0.", L{s("7")}, "0.7");
        row("digits append", "12", L{s("3"), s("4")}, "1234");
        row("a typed leading double zero collapses", "00", L{s("0")}, "0");
        // Neither "x" nor the two-character "12" is a key, so the start text comes back as it was.
        row("an unknown key changes nothing", "12", L{s("x"), s("12")}, "12");
    }

    void keyRules() {
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        QString text = start;
        // Each result is the next key's input: keys 0, 0, 5 on an empty text give "0", "0", "5".
        for (const QString& k : keys)
            text = applyKeypadKey(text, k);
        QCOMPARE(text, expected);
    }

    void twelveKeysInAThreeByFourGridBelowTheMouse() {
        Form form;
        auto* keypad = new DigitKeypad(form.box, QPoint(300, 200));
        QCOMPARE(keypad->pos(), QPoint(300, 210));
        QCOMPARE(keypad->keys().size(), 12);
        const QStringList captions = {
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
            QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("."), QStringLiteral("←")};
        for (int i = 0; i < 12; ++i) {
            QPushButton* k = keypad->keys().at(i);
            QCOMPARE(k->text(), captions.at(i));
            QCOMPARE(k->accessibleName(), captions.at(i));
            // Keys fill the grid row by row: the last, i = 11, sits in column 2 of row 3, an
            // offset of (48, 72).
            const QPoint expected =
                DigitKeypad::prototypePosition + QPoint((i % 3) * 24, (i / 3) * 24);
            QCOMPARE(k->geometry(), QRect(expected, QSize(24, 24)));
        }
        keypad->close();
    }

    void clickingKeysTypesIntoTheBoxAndKeepsItsFocus() {
        Form form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.box->setFocus();
        QPointer<DigitKeypad> keypad = openDigitKeypad(form.box);
        QVERIFY(QTest::qWaitForWindowExposed(keypad));
        QCoreApplication::processEvents();
        for (const char* caption : {"0", "0", "5", ".", "2", "←", "7"})
            QTest::mouseClick(key(*keypad, QString::fromUtf8(caption)), Qt::LeftButton);
        // The text passes through 0, 0, 5, 5., 5.2, 5. and 5.7, so ← drops just the 2.
        QCOMPARE(form.box->text(), QStringLiteral("5.7"));
        QCOMPARE(form.window.focusWidget(), form.box);
        QVERIFY(keypad && keypad->isVisible());
        keypad->close();
    }

    void clickElsewhereClosesIt() {
        Form form;
        QPointer<DigitKeypad> keypad = openDigitKeypad(form.box);
        QVERIFY(QTest::qWaitForWindowExposed(keypad));
        QCoreApplication::processEvents();
        QTest::mouseClick(form.elsewhere, Qt::LeftButton);
        // Waits with the event loop running, since the deletion may come after the click has
        // returned.
        QTRY_VERIFY(keypad.isNull());
    }

    void losingActivationClosesIt() {
        Form form;
        QPointer<DigitKeypad> keypad = openDigitKeypad(form.box);
        QVERIFY(QTest::qWaitForWindowExposed(keypad));
        keypad->activateWindow();
        // a window manager may refuse to activate it at all; then a click elsewhere closes it
        if (!QTest::qWaitForWindowActive(keypad, 500))
            QSKIP("the platform does not activate the keypad");
        form.window.activateWindow();
        QTRY_VERIFY(keypad.isNull());
    }

    void theBoxGoingAwayClosesIt() {
        auto form = std::make_unique<Form>();
        QPointer<DigitKeypad> keypad = openDigitKeypad(form->box);
        QLineEdit* box = form->box;
        // Without the flags argument setParent would reset the window flags; passing the current
        // ones keeps the same kind of window.
        keypad->setParent(nullptr, keypad->windowFlags()); // outlive the box's window
        // A deleted child leaves its parent's list, so the form does not delete the box again;
        // form->box dangles from here on.
        delete box;
        // The press finds no box to type into and has to cope with that.
        keypad->pressKey(QStringLiteral("1"));
        QTRY_VERIFY(keypad.isNull());
    }
};

QTEST_MAIN(DigitKeypadTest)
#include "digit_keypad_test.moc"
