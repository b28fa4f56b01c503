#pragma once

#include "store/sqlite_handle.h"

#include <QList>
#include <QString>
#include <optional>

namespace vt {

// The stubs of the receipts handed out, in "票据存根.db" of the program folder, so that a receipt
// can be laid out again as a copy. A stub belongs to a ledger record (its identity) and to the
// journal entry its payment appended to the record's 备; what it holds of the receipt is its
// maker's text. The newest kStubsKept of each record are kept: the last receipt, and the one
// before for when the last payment is cancelled (a cancel goes back one payment only).
//
// The file is our own SQLite database, apart from the ledger and from the backup archives. Its
// transactions reach the disk with the write-ahead log's own syncs: a crash of the program loses
// no stub, a power failure may lose the last ones (whose receipts then have no copy).
struct ReceiptStub {
    qint64 identity = 0;
    QString journalEntry;
    QString receipt;
};

inline constexpr int kStubsKept = 2;

class ReceiptStubs {
public:
    ReceiptStubs() = default;
    ReceiptStubs(const ReceiptStubs&) = delete;
    ReceiptStubs& operator=(const ReceiptStubs&) = delete;

    // Adds `stubs` in one transaction and drops the older stubs of their records beyond the
    // newest kStubsKept. Stubs without an identity are left out. False when the file cannot be
    // opened or made, or the transaction fails (nothing is added then).
    bool keep(const QString& path, const QList<ReceiptStub>& stubs);

    // The newest stub of the record with `identity` whose journal entry `journal` (the record's
    // 备) ends with; nullopt when none, when the file is missing or cannot be read.
    std::optional<ReceiptStub> stubOf(const QString& path, qint64 identity, const QString& journal);

    void close();

private:
    bool open(const QString& path, bool create);

    store::Connection db_;
    QString path_;
    // Prepared once the file is open.
    store::Statement insert_;
    store::Statement prune_;
    store::Statement select_;
};

} // namespace vt
