#pragma once

#include "sheet/walk_progress.h"
#include "store/program_files.h"

#include <QString>
#include <QStringList>

namespace vt {

struct Session;

// The lists the general ledger writes, opened by the main window's buttons "欠费户" and "预存户".

// The fields of both lists, in order, with the ledger's names and types.
QStringList accountListFields();

struct GeneralLedgerReport {
    QString text; // what the report text box shows
    int customers = 0;
    int owing = 0;   // 用户欠费 > 0
    int prepaid = 0; // 用户欠费 < 0
    int settled = 0; // 用户欠费 = 0
    int paying = 0;  // 本年已交 ≠ 0
    bool listsWritten = false;
};

// The general ledger's customers: with a village group, those whose 用户地址 contains its name
// (case-sensitive, anywhere); without one, every customer.
inline bool inVillageGroup(const QString& address, const QString& groupName) {
    return groupName.isEmpty() || address.contains(groupName, Qt::CaseSensitive);
}

// "查看总帐" (`groupName` empty) and "本村汇总" (`groupName` the village group): customer counts,
// this year's volumes, the owing and prepaid totals and this year's receipts, over the whole
// ledger or over the customers whose 用户地址 contains `groupName`. Rebuilds the lists "qd1.kvr"
// (owing) and "qd2.kvr" (prepaid) of the same customers in stored order (two passes over the
// ledger, the sums taken on the first). Reads the ledger only; it is left past its last record.
// Should the first list fail, the sums are incomplete and `listsWritten` is false.
GeneralLedgerReport generalLedger(Session& session, const QString& groupName = {},
                                  const WalkProgress& progress = {});

} // namespace vt
