#pragma once

#include "store/record_table.h"

#include <QString>
#include <optional>

namespace vt {

struct Session;

// Undo copies: one-record tables with the ledger's layout, one per customer name, made before a
// reading and before a counter payment.
inline const QString kReadingUndoFolder = QStringLiteral("抄表备份");
inline const QString kPaymentUndoFolder = QStringLiteral("交费备份");

// The file name of a customer's copy: the name followed by "xdgj.kvr". A name that a file name
// cannot hold as it stands ("/", "\\", "..", a leading dot, control characters, characters
// GB18030 cannot write, an over-long name) is mapped to a safe name that stays inside the folder;
// writing and reading use the same mapping.
QString undoCopyFileName(const QString& customerName);
// The copy's .kvr path in `folder` (kReadingUndoFolder or kPaymentUndoFolder) of the program
// folder.
QString undoCopyPath(const Session& session, const QString& folder, const QString& customerName);

// Copies the ledger's current record into the customer's copy in `folder` (made when missing),
// replacing an older copy of that name. The current record stays current. False when it could not
// be made; the caller goes on all the same.
bool makeUndoCopy(Session& session, const QString& folder);

// Every field of the undo copy `copyPath` (its first record, memo texts included); nullopt when
// it does not open as a copy of a ledger record. The copy is closed again and the ledger is
// current on record `ledgerRecord` afterwards, whatever happened.
std::optional<FieldValues> readUndoCopy(TableEngine& engine, const QString& copyPath,
                                        int ledgerRecord);

} // namespace vt
