#pragma once

#include "app/app_test_support.h"
#include "billing/step_hook.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "sheet/sheet.h"
#include "store/customer_ledger.h"
#include "support/must.h"
#include "support/scripted_dialogs.h"

#include <QDateTime>
#include <span>
#include <sys/wait.h>
#include <unistd.h>

namespace vt::test {

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// A program folder whose plain ledger is open under "xdgj" in the session.
class LedgerFolder : public ProgramFolder {
public:
    LedgerFolder() {
        EXPECT_TRUE(createLedger(file(kLedgerFile)));
        EXPECT_TRUE(session.engine.open(file(kLedgerFile), kLedgerAlias));
        session.roleName = QStringLiteral("管理员");
    }

    // Appends a customer with `values` on top of a name and a number; it becomes current.
    int addCustomer(const QString& name, const QString& number, const FieldValues& values = {}) {
        TableEngine& engine = session.engine;
        must(engine.setCurrent(kLedgerAlias));
        FieldValues all{{ledger::用户名称, name}, {ledger::用户编号, number}};
        all.append(values);
        EXPECT_TRUE(engine.append(all));
        return engine.recordNumber();
    }

    QVariant read(int record, int field) {
        TableEngine& engine = session.engine;
        must(engine.setCurrent(kLedgerAlias));
        const int keep = engine.recordNumber();
        engine.goTo(record);
        const QVariant value = engine.read(field);
        engine.goTo(keep);
        return value;
    }

    // Every field of a record, memos included.
    QList<QVariant> record(int number) {
        QList<QVariant> values;
        for (int field = 1; field <= ledger::kFieldCount; ++field)
            values << read(number, field);
        return values;
    }

    // Every record of the ledger in record order; the current record stays where it was.
    QList<QList<QVariant>> records() {
        must(session.engine.setCurrent(kLedgerAlias));
        QList<QList<QVariant>> all;
        for (int number = 1; number <= session.engine.recordCount(); ++number)
            all << record(number);
        return all;
    }

    void goTo(int record) {
        must(session.engine.setCurrent(kLedgerAlias));
        session.engine.goTo(record);
    }
};

// Runs `work` in a child process that ends at once when the billing step hook reaches `step`;
// returns the child's exit status (0 when the work ran to its end, 9 when it stopped at `step`).
template <typename Work> int runInChild(int step, Work work) {
    const pid_t child = fork();
    if (child == 0) {
        work(step);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Closes the ledger of `folder` and runs `operation(session)` in a child process that ends when
// the billing step hook reaches `step` for the `nth` time; then opens the ledger again in this
// process. Fails unless the child ended at that step and the ledger opens.
template <typename Operation>
::testing::AssertionResult crashedAtStep(LedgerFolder& folder, int step, Operation operation,
                                         int nth = 1) {
    Session& session = folder.session;
    session.engine.closeAll();
    const int status = runInChild(step, [&](int stopAt) {
        int seen = 0;
        setBillingStepHook([stopAt, nth, &seen](int at) {
            if (at == stopAt && ++seen == nth)
                _exit(9);
        });
        if (!openLedger(session.engine, session.programFolder))
            _exit(2);
        operation(session);
    });
    if (status != 9)
        return ::testing::AssertionFailure() << "the child ended with status " << status;
    if (!openLedger(session.engine, folder.path()))
        return ::testing::AssertionFailure() << "the ledger does not open again";
    return ::testing::AssertionSuccess();
}

// A cell of a sheet and the text it holds.
struct CellText {
    int row;
    int column;
    const char16_t* text;
};

inline void expectCells(const Sheet& sheet, std::span<const CellText> cells) {
    for (const CellText& c : cells)
        EXPECT_EQ(sheet.text(c.row, c.column), QString::fromUtf16(c.text))
            << c.row << "," << c.column;
}

// The change just made to `record` cancelled from its undo copy (`cancel` says whether it was):
// the cancel asks once, with a question that starts with `opening` and ends with `closing`, and
// puts back `before` with `record` current; the copy stays, so cancelling again gives `before`
// again.
template <typename Cancel>
void expectCancelPutsBack(LedgerFolder& folder, ScriptedDialogs& dialogs, int record,
                          const QList<QList<QVariant>>& before, Cancel cancel,
                          const QString& opening, const QString& closing) {
    dialogs.answerYes();
    EXPECT_TRUE(cancel());
    EXPECT_EQ(folder.records(), before);
    EXPECT_EQ(folder.session.engine.recordNumber(), record);
    const QStringList asked = dialogs.texts(ScriptedDialogs::Kind::AskYesNo);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(opening));
    EXPECT_TRUE(asked.first().endsWith(closing));
    dialogs.answerYes();
    EXPECT_TRUE(cancel());
    EXPECT_EQ(folder.records(), before);
}

// Records 1 and 4 of `folder` are two customers of one name: `change(record)` is made to the one
// and then to the other, and each cancelled (`cancel(record)` says whether it was) puts back its
// own record from its own copy and leaves the other as it is.
template <typename Change, typename Cancel>
void expectEachCancelTakesItsOwnCopy(LedgerFolder& folder, ScriptedDialogs& dialogs, Change change,
                                     Cancel cancel) {
    const auto before = folder.records();
    change(1);
    const auto firstChanged = folder.records();
    change(4);
    const auto bothChanged = folder.records();

    dialogs.answerYes();
    EXPECT_TRUE(cancel(1));
    EXPECT_EQ(folder.records(),
              (QList{before.at(0), bothChanged.at(1), bothChanged.at(2), bothChanged.at(3)}));
    EXPECT_EQ(folder.session.engine.recordNumber(), 1);
    dialogs.answerYes();
    EXPECT_TRUE(cancel(4));
    EXPECT_EQ(folder.records(),
              (QList{before.at(0), before.at(1), before.at(2), firstChanged.at(3)}));
}

} // namespace vt::test
