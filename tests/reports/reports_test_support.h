#pragma once

#include "billing/billing_test_support.h"
#include "support/must.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

namespace vt::test {

// A list of texts written as UTF-8 literals.
inline QStringList utf8List(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// A ledger folder on 3 November 2008 with the customers' latest payments, for the reports of a
// day's and a month's payments.
struct PaymentDay {
    LedgerFolder folder;
    QDate today{2008, 11, 3};

    // A customer whose latest payment was on `day`, taken by `role`: `dayFee`/`dayLate` that day,
    // `monthFee`/`monthLate` in that month.
    void paid(const QString& name, const QDateTime& day, double dayFee, float dayLate,
              const QString& role, float monthFee = 0, float monthLate = 0) {
        folder.addCustomer(name, QStringLiteral("N") + name,
                           {{ledger::上次交费日, day},
                            {ledger::已交气费, dayFee},
                            {ledger::交滞纳金, dayLate},
                            {ledger::已缴气费, monthFee},
                            {ledger::缴滞纳金, monthLate},
                            {ledger::经办员, role}});
    }
};

// The list table "qd.kvr" of a program folder as the tests read it: its field names and the
// values of one field over all records.
struct ListTable {
    QStringList fields;
    QList<QList<QVariant>> rows;

    QList<QVariant> column(const QString& name) const {
        QList<QVariant> values;
        const int index = fields.indexOf(name);
        for (const QList<QVariant>& row : rows)
            values << (index < 0 ? QVariant() : row.at(index));
        return values;
    }
    QStringList texts(const QString& name) const {
        QStringList values;
        for (const QVariant& value : column(name))
            values << value.toString();
        return values;
    }
};

// Reads "qd.kvr" under a work alias and leaves the ledger current again.
inline ListTable readList(LedgerFolder& folder) {
    TableEngine& engine = folder.session.engine;
    ListTable list;
    const QString alias = QStringLiteral("qdtest");
    EXPECT_TRUE(engine.open(folder.file(QStringLiteral("qd.kvr")), alias));
    for (int field = 1; field <= engine.fieldCount(); ++field)
        list.fields << engine.fieldName(field);
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        QList<QVariant> row;
        for (int field = 1; field <= engine.fieldCount(); ++field)
            row << (engine.field(field).type == FieldType::Memo ? QVariant(engine.readMemo(field))
                                                                : engine.read(field));
        list.rows << row;
    }
    engine.close(alias);
    must(engine.setCurrent(kLedgerAlias));
    return list;
}

} // namespace vt::test
