/*
 * Checks two parts of the Qt dialogs: which answer each key gives in the question boxes, and which
 * extension a path gets from the file filter chosen. Both tests are data-driven, so a data
 * function fills a table and its partner runs once for each row. The question boxes are modal and
 * block their caller, so the key press is queued on a timer first and runs inside the box's own
 * event loop. The extension checks call a plain function and need no window.
 */
#include "ui/qt_dialogs.h"

#include <QMessageBox>
#include <QtTest>

using namespace vt;

namespace {

// Travels through the test table as an int and is cast back before the question is asked.
enum Question { YesNo, YesNoWarning, YesNoDefaultNo, YesNoCancel };

// The answer to a question of QtDialogs, the keys of a yes/no question as Dialogs::Answer.
Dialogs::Answer ask(QtDialogs& dialogs, Question question) {
    const QString text = QStringLiteral("删除这户吗?");
    // Three of the four questions return a bool; turning it into an Answer lets one expected
    // column serve them all.
    const auto yesNo = [](bool yes) { return yes ? Dialogs::Answer::Yes : Dialogs::Answer::No; };
    switch (question) {
    case YesNo:
        return yesNo(dialogs.askYesNo(text));
    case YesNoWarning:
        return yesNo(dialogs.askYesNoWarning(text, QStringLiteral("警告：")));
    case YesNoDefaultNo:
        return yesNo(dialogs.askYesNoDefaultNo(text));
    case YesNoCancel:
        return dialogs.askYesNoCancel(text);
    }
    // Each enumerator returns above, so only an int cast from outside the enum gets here.
    return Dialogs::Answer::Cancel;
}

} // namespace

class QtDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The keys of the questions: Y and N answer 是 and 否 in every question; Enter takes the
    // default button and Esc 否, or 取消 where the question has it.
    void aQuestionAnswersToItsKeys_data() {
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        const int yes = int(Dialogs::Answer::Yes);
        const int no = int(Dialogs::Answer::No);
        const int cancel = int(Dialogs::Answer::Cancel);
        // One row per question with what Enter and Esc must give. Y and N need no column, as their
        // answers are the same in each question.
        const struct {
            const char* name;
            Question question;
            int withEnter;
            int withEscape;
        } questions[] = {
            {"yes/no", YesNo, yes, no},
            {"warning", YesNoWarning, yes, no},
            {"no by default", YesNoDefaultNo, no, no},
            {"with cancel", YesNoCancel, yes, cancel},
        };
        for (const auto& q : questions) {
            // A QByteArray so that + joins the key's name to it: "warning" gives the rows "warning
            // Y", "warning N", "warning Enter" and "warning Esc".
            const QByteArray name(q.name);
            QTest::newRow(name + " Y") << int(q.question) << int(Qt::Key_Y) << yes;
            QTest::newRow(name + " N") << int(q.question) << int(Qt::Key_N) << no;
            QTest::newRow(name + " Enter") << int(q.question) << int(Qt::Key_Return) << q.withEnter;
            QTest::newRow(name + " Esc") << int(q.question) << int(Qt::Key_Escape) << q.withEscape;
        }
    }
    void aQuestionAnswersToItsKeys() {
        QFETCH(int, question);
        QFETCH(int, key);
        QFETCH(int, answer);
        QWidget window;
        window.setAccessibleName(QStringLiteral("主窗口"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QtDialogs dialogs(&window);
        // A QVERIFY that fails inside the lambda returns from the lambda alone, so this flag tells
        // the test body that the box was really found.
        bool asked = false;
        // Must be queued before ask(), which does not return until the box closes; a zero timer
        // fires once the box's event loop runs.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            asked = true;
            QCOMPARE(box->parentWidget(), &window);
            QTest::keyClick(box, Qt::Key(key));
            // A key that answers nothing leaves the box open: it is closed unanswered then.
            const bool answered = QTest::qWaitFor([box] { return !box->isVisible(); });
            // Without this a key that does nothing would leave ask() blocked and hang the test
            // instead of failing it.
            if (!answered)
                box->done(-1);
            QVERIFY(answered);
        });
        QCOMPARE(int(ask(dialogs, Question(question))), answer);
        QVERIFY(asked);
    }

    void aSavedNameGetsTheChosenTypesExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        const QString workbook = QStringLiteral("Excel 工作簿 (*.xlsx)");
        const QString old = QStringLiteral("Excel 97-2003 工作簿 (*.xls)");
        QTest::newRow("no extension, workbook") << "/srv/月报" << workbook << "/srv/月报.xlsx";
        QTest::newRow("no extension, old kind") << "/srv/月报" << old << "/srv/月报.xls";
        // With several patterns the first one counts: (*.pdf *.PDF) adds ".pdf".
        QTest::newRow("first of several patterns") << "/srv/票据"
                                                   << "PDF 文件 (*.pdf *.PDF)"
                                                   << "/srv/票据.pdf";
        QTest::newRow("own extension kept") << "/srv/月报.xls" << workbook << "/srv/月报.xls";
        // The dot in "v1.2" belongs to the folder, so the name still counts as having no extension
        // and gets ".xlsx".
        QTest::newRow("a dot in the folder only")
            << "/srv/v1.2/月报" << workbook << "/srv/v1.2/月报.xlsx";
        QTest::newRow("any file") << "/srv/月报"
                                  << "所有文件 (*)"
                                  << "/srv/月报";
        // The pattern *.* names no particular extension, so nothing is added, just as with a lone
        // *.
        QTest::newRow("any file with a dot") << "/srv/月报"
                                             << "所有文件 (*.*)"
                                             << "/srv/月报";
        QTest::newRow("no filter") << "/srv/月报"
                                   << ""
                                   << "/srv/月报";
        QTest::newRow("cancelled") << "" << workbook << "";
    }
    void aSavedNameGetsTheChosenTypesExtension() {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QCOMPARE(pathWithFilterSuffix(path, filter), saved);
    }
};

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
