/*
 * Gives the customer tests a program folder with village groups and an open ledger, rows to fill
 * it and boxes to add from. Constructing CustomerFolder writes the groups and then prepares the
 * ledger in the session's engine. addRows appends through that same engine, which tests move and
 * read with engine().
 */
#pragma once

#include "app/app_test_support.h"
#include "customers/customer_records.h"
#include "platform/ini_file.h"
#include "session/village_groups.h"
#include "store/customer_ledger.h"
#include "support/must.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace vt::test {

inline const QDateTime kNow(QDate(2008, 9, 8), QTime(14, 5, 9));

struct LedgerRow {
    QString name;
    QString number;
    QString address;
};

// The first `count` of 甲 (number 1, 东风村1号), 乙 (2, 东风村2号) and 丙 (3, 西山3号).
inline QList<LedgerRow> customerRows(qsizetype count) {
    const QList<LedgerRow> rows = {
        {QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("东风村1号")},
        {QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("东风村2号")},
        {QStringLiteral("丙"), QStringLiteral("3"), QStringLiteral("西山3号")}};
    // QList::first needs a count from 0 to 3 here; 2 gives 甲 and 乙.
    return rows.first(count);
}

// A program folder with village groups in "pz.ini" and the ledger open as the main window
// keeps it.
class CustomerFolder : public ProgramFolder {
public:
    explicit CustomerFolder(const QStringList& groups = {QStringLiteral("东风村"),
                                                         QStringLiteral("西山")}) {
        // Each group gets a section of its own name holding that name as value; an empty list
        // writes nothing.
        for (const QString& group : groups)
            EXPECT_TRUE(iniWrite(file(kVillageGroupFile), group, kVillageGroupKey, group));
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor; a
        // failure is recorded and the test runs on.
        EXPECT_EQ(prepareLedger(session.engine, path()), PrepareLedgerResult::Ready);
    }

    TableEngine& engine() { return session.engine; }

    void addRows(const QList<LedgerRow>& rows) {
        must(engine().setCurrent(kLedgerAlias));
        for (const LedgerRow& row : rows)
            ASSERT_TRUE(engine().append({{ledger::用户名称, row.name},
                                         {ledger::用户编号, row.number},
                                         {ledger::用户地址, row.address}}));
        // Appending moves the current record, so tests start from record 1.
        engine().first();
    }
};

// The boxes of a customer that adding accepts as they stand.
inline CustomerBoxes addBoxes(const QString& name, const QString& address, const QString& number) {
    CustomerBoxes boxes;
    boxes.name = name;
    boxes.address = address;
    boxes.number = number;
    boxes.previousReading = QStringLiteral("100");
    // The ledger insert test expects this date back as 费起月, 8 August 2008 at midnight.
    boxes.readingDate = QStringLiteral("20080808");
    boxes.residentialShare = QStringLiteral("100");
    boxes.monthlyMinimum = QStringLiteral("5");
    boxes.previousArrears = QStringLiteral("12.5");
    boxes.residentialPrice = QStringLiteral("2.8");
    boxes.commercialPrice = QStringLiteral("3.5");
    boxes.reader = QStringLiteral("老王");
    boxes.remark = QStringLiteral("电话123");
    boxes.monthlyGasLoss = QStringLiteral("1.5");
    return boxes;
}

} // namespace vt::test
