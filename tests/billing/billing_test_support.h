#pragma once

#include "app/app_test_support.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "store/customer_ledger.h"
#include "support/must.h"

#include <QDateTime>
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

} // namespace vt::test
