#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vt::bench {

// Names of `groups` distinct village groups, "东风村一组", "东风村二组", … ten groups per village.
// No name is a part of another, so membership by address substring is unambiguous.
QStringList villageGroupNames(int groups);

// Writes a customer ledger of `customers` records spread in contiguous runs over `villageGroups`
// village groups into the table `kvrPath` (replacing any), in one step. The content is a
// plausible two-year history per customer: 24 readings in the reading record, about 12 payments
// in the payment journal, balances, unpaid charges with deadlines and running totals consistent
// with them. The same arguments give the same ledger, byte for byte, on every machine.
bool generateLedger(const QString& kvrPath, int customers, int villageGroups, quint64 seed = 1);

} // namespace vt::bench
