/*
 * Supplies the ledger, scripted dialogs and fixed clock that the tests of the batch operations
 * start from. The constructor fills the ledger and then selects record 2, and archives() lets a
 * test see whether a safety archive was written. A test uses a new BatchRun for each case, so that
 * queued answers and changed records do not carry over.
 */
#pragma once

#include "billing/batch_operations.h"
#include "billing/billing_test_support.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QDir>

namespace vt::test {

// Three customers with prices, account managers and year totals; the ledger open on record 2,
// which is also the return position.
struct BatchRun {
    LedgerFolder folder;
    ScriptedDialogs dialogs;
    FixedClock clock{at(2026, 12, 13, 15, 30)};

    BatchRun() {
        folder.writeUsersTable(withPasswords(QStringLiteral("1")));
        // 0.95 occurs four times in the two price columns, twice for the first customer, while 1.2
        // and 2.5 must survive an adjustment of it. 王五 manages two of the three.
        const struct {
            const char* name;
            float residential, commercial;
            const char* manager;
        } customers[] = {{"张三", 0.95f, 0.95f, "王五"},
                         {"李四", 0.95f, 1.2f, "赵六"},
                         {"王二", 2.5f, 0.95f, "王五"}};
        int i = 0;
        for (const auto& c : customers) {
            // The amounts below grow with the record number, so values written to the wrong record
            // do not go unnoticed.
            ++i;
            folder.addCustomer(QString::fromUtf8(c.name), QString::number(i),
                               {{ledger::生价, c.residential},
                                {ledger::营价, c.commercial},
                                {ledger::管户员, QString::fromUtf8(c.manager)},
                                {ledger::本年已交, 100.0 * i},
                                {ledger::照度, 10.0 * i},
                                {ledger::营度, 5.0 * i},
                                {ledger::累交滞纳金, 1.5f * i},
                                {ledger::用户欠费, 20.0 * i},
                                {ledger::分月止码, QStringLiteral("旧抄表\r\n")}});
        }
        folder.goTo(2);
        folder.session.returnPosition = 2;
    }
    // The safety archives of the month folder of the clock.
    QStringList archives() const {
        // A month folder that does not exist gives an empty list, so tests can use this to check
        // that nothing was archived.
        return QDir(folder.file(QStringLiteral("12")))
            .entryList({QStringLiteral("*.bf")}, QDir::Files);
    }
};

} // namespace vt::test
