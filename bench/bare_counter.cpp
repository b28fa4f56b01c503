/*
 * Carries out the counter's row operations with plain SQLite statements, on a ledger table and a
 * separate table of memo texts. The BareCounter constructor opens and locks the database and
 * prepares each statement once; the operations then share that connection and those statements, so
 * they must run one after another. A reading or a payment first saves the old row to an undo file
 * and then commits the new values with their memo lines, and cancelPayment writes that file back.
 * splitBarePair prepares the layout with the memos in a second database, which the constructor
 * attaches when given its path.
 */
#include "bare_counter.h"

#include "bare_ledger.h"
#include "platform/files.h"
#include "store/customer_ledger.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace vt::bench {

namespace {

using namespace ledger;

// The fields a meter reading writes.
constexpr int kReadingFields[] = {
    上次数, 上次抄表日,   本次表数,     本次日,       本费计,       用户欠费,    照度,
    营度,   最后交款日,   上一气费,     上二气费,     上三气费,     上四气费,    上五气费,
    气损,   最后交款日一, 最后交款日二, 最后交款日三, 最后交款日四, 最后交款日五};
// The fields a payment writes: the booking, then the clearing.
constexpr int kPaymentFields[] = {
    上欠,     用户欠费, 本年已交,     已缴气费,     上次交费日,   经办员,       缴滞纳金,
    已交气费, 交滞纳金, 累交滞纳金,   上一气费,     上二气费,     气损,         上三气费,
    上四气费, 上五气费, 最后交款日一, 最后交款日二, 最后交款日三, 最后交款日四, 最后交款日五,
    本费计,   上次表数, 最后交款日,   费起月};
// The fields an added customer gets.
constexpr int kAddFields[] = {用户名称, 用户编号, 上次数, 上次抄表日, 本次表数, 本次日, 营占比,
                              生价,     营价,     上欠,   用户欠费,   管户员,   备2,    上次交费日,
                              上次表数, 用户地址, id,     月最低消费, 费起月,   月气损};

// The memos table as the statements name it: "memos", or "memo.memos" in the pair layout.
QString memoUpsert(const QString& memos) {
    // Appends to a memo, or creates it when the row has none at that position: a stored "A" and a
    // new "B" become "AB". The table name is put into the text because SQLite cannot bind a name
    // as a parameter.
    return QStringLiteral("INSERT INTO %1(rid, position, body) VALUES (?, ?, ?) "
                          "ON CONFLICT(rid, position) DO UPDATE SET body = body || excluded.body")
        .arg(memos);
}
// Overwrites the whole body instead of appending, which cancelPayment needs to get rid of lines
// added after the undo copy was made.
QString memoReplace(const QString& memos) {
    return QStringLiteral("INSERT INTO %1(rid, position, body) VALUES (?, ?, ?) "
                          "ON CONFLICT(rid, position) DO UPDATE SET body = excluded.body")
        .arg(memos);
}
// One body per row and field position. The primary key is also the conflict target both upserts
// name, so they would not prepare without it. splitBarePair replaces the words "TABLE memos" in
// this text, so they must stay as they are.
const char* kMemosTable = "CREATE TABLE memos(rid INTEGER NOT NULL, position INTEGER NOT NULL, "
                          "body TEXT NOT NULL, PRIMARY KEY(rid, position)) WITHOUT ROWID";

// The ledger's fields in their order, without the memos, which live in their own table. The undo
// code matches this list by index with the columns of SELECT *, so the order must be that of the
// ledger table.
FieldList plainFields() {
    FieldList kept;
    for (const FieldDef& field : ledgerFields()) {
        if (field.type != FieldType::Memo)
            kept << field;
    }
    return kept;
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// "UPDATE ledger SET "a" = ?, "b" = ? … WHERE rowid = ?" for fields given by ledger position.
QString updateSql(const int* positions, std::size_t count) {
    // Positions count from 1, hence the - 1 at the lookup. The rowid is the parameter after the
    // last field: with the 20 reading fields it is number 21.
    const FieldList fields = ledgerFields();
    QString sql = QStringLiteral("UPDATE ledger SET ");
    for (std::size_t i = 0; i < count; ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + quoted(fields[positions[i] - 1].name) +
               QStringLiteral(" = ?");
    return sql + QStringLiteral(" WHERE rowid = ?");
}

// Sets all plain fields in the order of plainFields, with the rowid as the last parameter.
// cancelPayment uses it to put a saved row back.
QString updateAllSql() {
    const FieldList fields = plainFields();
    QString sql = QStringLiteral("UPDATE ledger SET ");
    for (int i = 0; i < fields.size(); ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + quoted(fields[i].name) +
               QStringLiteral(" = ?");
    return sql + QStringLiteral(" WHERE rowid = ?");
}

// Names and marks grow together, so parameter n belongs to the n-th position given. No rowid is
// named, so SQLite assigns one to the new row.
QString insertSql(const int* positions, std::size_t count) {
    const FieldList fields = ledgerFields();
    QString names, marks;
    for (std::size_t i = 0; i < count; ++i) {
        names += (i ? QStringLiteral(", ") : QString()) + quoted(fields[positions[i] - 1].name);
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO ledger (") + names + QStringLiteral(") VALUES (") + marks +
           QStringLiteral(")");
}

// Expects at least one column; 3 gives "VALUES (?, ?, ?)". As no columns are named, the number
// must equal that of the table.
QString insertAllSql(int columns) {
    QString sql = QStringLiteral("INSERT INTO ledger VALUES (?");
    for (int i = 1; i < columns; ++i)
        sql += QStringLiteral(", ?");
    return sql + QStringLiteral(")");
}

// The UTF-8 bytes are gone when this returns, so SQLITE_TRANSIENT makes SQLite take its own copy.
void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// A value of the field's type that depends on `serial` (and on the field, so that neighbouring
// fields differ): deadline-like texts, amounts, day counts, date-times of a later day.
void bindFresh(sqlite3_stmt* statement, int index, const FieldDef& field, quint64 serial) {
    // The parameter's index serves as the salt, so two fields of the same type in one statement
    // get different values from one serial.
    const int salt = index;
    switch (field.type) {
    case FieldType::Int16:
        // The remainder keeps the value inside 16 bits: serial 1000001 at index 1 gives 1000002 %
        // 30000 = 10002.
        sqlite3_bind_int(statement, index, int((serial + salt) % 30000));
        return;
    case FieldType::Float:
    case FieldType::Double:
        sqlite3_bind_double(statement, index, 1000.0 + double(serial) / 100.0 + salt);
        return;
    case FieldType::DateTime: {
        // Serial 1000001 leaves 1 after the remainder and so gives 2 October 2008; at index 5 the
        // time is 05:00. The result is in milliseconds of the Julian day count.
        const qint64 day = QDate(2008, 10, 1).toJulianDay() + qint64(serial % 20000);
        sqlite3_bind_int64(statement, index, day * 86400000 + (salt % 24) * 3600000);
        return;
    }
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Bytes:
        break;
    }
    // The day stays within 1 to 28, which every month has. Serial 1000001 at index 1 gives year
    // 2009 + 13, month 6 and day 11.
    bindText(statement, index,
             QStringLiteral("%1年%2月%3日")
                 .arg(2009 + serial / 12 % 40)
                 .arg(1 + serial % 12)
                 .arg(1 + (serial + salt) % 28));
}

// Owns one prepared statement and can be moved but not copied, so that each is finalized once. It
// must be destroyed or emptied before its connection is closed.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql) {
        // A null connection or rejected SQL leaves the statement null, which callers detect with
        // operator bool.
        if (db != nullptr)
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement_, nullptr);
    }
    Statement(Statement&& other) noexcept : statement_(other.statement_) {
        other.statement_ = nullptr;
    }
    Statement& operator=(Statement&& other) noexcept {
        // The swap hands the old statement to the other object, whose destructor finalizes it.
        // Assigning {} therefore releases the statement at once.
        std::swap(statement_, other.statement_);
        return *this;
    }
    ~Statement() { sqlite3_finalize(statement_); }
    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }
    // Steps to the end; true when it ran to completion. Resets and clears the bindings.
    bool run() {
        // The result is kept before the reset, which is needed on failure too: a statement that is
        // not reset cannot be bound again. A statement that returns a row counts as not completed.
        const bool done = sqlite3_step(statement_) == SQLITE_DONE;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        return done;
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// A memo line of about the length the operations append.
QString readingLine(quint64 serial) {
    // The numbers follow the serial, so the text changes with each call: 1234 gives the readings
    // 1234 and 1251 and the amounts 12.34 and 24.68.
    return QStringLiteral("上次止码 %1 本次止码 %2 本期气费(含气损费)%3元 抄表 2008年10月5日 "
                          "本次气费最后交费日2008年11月15日 抄表前用户结欠费%4元\r\n")
        .arg(serial)
        .arg(serial + 17)
        .arg(double(serial) / 100.0)
        .arg(double(serial) / 50.0);
}

// The paid amount stays between 10 and 99, so its width does not vary: serial 1234 gives 1234 % 90
// + 10 = 74. A line of 41 dashes closes the entry.
QString journalEntry(quint64 serial) {
    return QStringLiteral("2008年10月25日交气费:%1元 滞纳金:0 气表数 %2-%3 本次交费后尚结欠%4元 "
                          "经办人:管理员\r\n")
               .arg(serial % 90 + 10)
               .arg(serial)
               .arg(serial + 17)
               .arg(double(serial) / 100.0) +
           QString(41, QLatin1Char('-')) + QStringLiteral("\r\n");
}

// Attaches the memo database of the pair layout with the engine's durability.
bool attachMemos(sqlite3* db, const QString& memoDbPath) {
    Statement attach(db, QStringLiteral("ATTACH DATABASE ? AS memo"));
    if (!attach)
        return false;
    bindText(attach.get(), 1, memoDbPath);
    return attach.run() && execBare(db, "PRAGMA memo.journal_mode=DELETE") &&
           execBare(db, "PRAGMA memo.synchronous=FULL");
}

} // namespace

bool splitBarePair(const QString& splitDb, const QString& pairDb, const QString& pairMemoDb) {
    // A memo database left from before would already have its memos table, and creating it again
    // would fail.
    QFile::remove(pairMemoDb);
    if (!copyFile(splitDb, pairDb))
        return false;
    sqlite3* db = openBare(pairDb);
    if (db == nullptr)
        return false;
    // The schema name is needed because an unqualified CREATE TABLE would go to the main database,
    // which still has its own memos at this point.
    const QByteArray memosTable = QByteArray(kMemosTable).replace("TABLE memos", "TABLE memo.memos");
    // The memos are copied before the old table is dropped, all in one transaction. If a step
    // fails, the rest is skipped and closing the connection rolls the transaction back. Only the
    // copy is changed; splitDb keeps its memos.
    const bool ok = attachMemos(db, pairMemoDb) && execBare(db, "BEGIN") &&
                    execBare(db, memosTable.constData()) &&
                    execBare(db, "INSERT INTO memo.memos SELECT * FROM main.memos") &&
                    execBare(db, "DROP TABLE main.memos") && execBare(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// The state the operations share. A null db means the counter is not open, and message keeps the
// text of the latest failure.
struct BareCounter::Impl {
    sqlite3* db = nullptr;
    QString undoFolder;
    QString message;
    FieldList plain = plainFields();
    Statement readingUpdate, paymentUpdate, allUpdate, addInsert, memoAppend, memoReplace,
        selectRow, selectMemos;

    // The result is false in all cases, so that callers can write "step || fail(db)" and return
    // the whole expression.
    bool fail(sqlite3* source) {
        message = QString::fromUtf8(sqlite3_errmsg(source));
        return false;
    }
    bool exec(const char* sql) { return execBare(db, sql) || fail(db); }
    // The error text is fetched first, because the ROLLBACK would replace it on the connection.
    bool rollback() {
        fail(db);
        execBare(db, "ROLLBACK");
        return false;
    }

    // One file per row, so a new copy replaces the earlier one of the same row: row 42 has
    // "42.db".
    QString undoPath(int rowid) const {
        return QDir(undoFolder).filePath(QStringLiteral("%1.db").arg(rowid));
    }

    // Opens no transaction itself; commitRow calls it inside its own, so that the memo text and
    // the fields are committed or rolled back together.
    bool appendMemo(int rowid, int position, const QString& text) {
        sqlite3_bind_int(memoAppend.get(), 1, rowid);
        sqlite3_bind_int(memoAppend.get(), 2, position);
        bindText(memoAppend.get(), 3, text);
        return memoAppend.run();
    }

    // The row and its memos into a new database beside the copies, synced, then renamed over the
    // row's previous copy and the folder synced.
    bool makeUndoCopy(int rowid) {
        const QString fresh = QDir(undoFolder).filePath(QStringLiteral("new.db"));
        // A "new.db" left by an interrupted copy would make the CREATE TABLE below fail.
        QFile::remove(fresh);
        sqlite3* copy = openBare(fresh);
        if (copy == nullptr)
            return fail(db);
        const QByteArray table =
            (QStringLiteral("CREATE TABLE ledger ") + bareColumnsSql(plain)).toUtf8();
        bool ok = execBare(copy, "BEGIN") && execBare(copy, table.constData()) &&
                  execBare(copy, kMemosTable);
        {
            // Both statements belong to the copy's connection and are finalized at the end of this
            // block, before that connection is closed.
            Statement row(copy, insertAllSql(int(plain.size())));
            Statement memo(copy, QStringLiteral("INSERT INTO memos VALUES (?, ?, ?)"));
            sqlite3_bind_int(selectRow.get(), 1, rowid);
            // A rowid without a row in the ledger ends the copy here as a failure.
            ok = ok && row && memo && sqlite3_step(selectRow.get()) == SQLITE_ROW;
            for (int i = 0; ok && i < plain.size(); ++i)
                ok = sqlite3_bind_value(row.get(), i + 1,
                                        sqlite3_column_value(selectRow.get(), i)) == SQLITE_OK;
            ok = ok && row.run();
            // The reset ends the read on the live database and readies the statement for the next
            // copy. It is done whether or not the steps before succeeded.
            sqlite3_reset(selectRow.get());
            sqlite3_bind_int(selectMemos.get(), 1, rowid);
            while (ok && sqlite3_step(selectMemos.get()) == SQLITE_ROW) {
                sqlite3_bind_int(memo.get(), 1, rowid);
                sqlite3_bind_value(memo.get(), 2, sqlite3_column_value(selectMemos.get(), 0));
                sqlite3_bind_value(memo.get(), 3, sqlite3_column_value(selectMemos.get(), 1));
                ok = memo.run();
            }
            sqlite3_reset(selectMemos.get());
        }
        ok = ok && execBare(copy, "COMMIT");
        // The message belongs to the copy's connection, so it has to be taken before the close.
        if (!ok)
            fail(copy);
        sqlite3_close(copy);
        // The move waits until the copy is committed and closed. Until then the previous copy of
        // the row stays in place under its own name.
        if (ok && !moveReplacing(fresh, undoPath(rowid))) {
            message = QStringLiteral("the undo copy could not be moved into place");
            return false;
        }
        return ok;
    }

    // One transaction: `update` (its fields bound fresh, the rowid last) and the memo lines.
    bool commitRow(Statement& update, const int* positions, std::size_t count, int rowid,
                   quint64 serial, const QList<std::pair<int, QString>>& memoLines) {
        const FieldList fields = ledgerFields();
        for (std::size_t i = 0; i < count; ++i)
            bindFresh(update.get(), int(i + 1), fields[positions[i] - 1], serial);
        sqlite3_bind_int(update.get(), int(count + 1), rowid);
        // An UPDATE whose rowid does not exist succeeds without changing anything, so the count is
        // checked as well. It must be read before the memo statements, which set it anew.
        if (!exec("BEGIN") || !update.run() || sqlite3_changes(db) != 1)
            return rollback();
        for (const auto& [position, text] : memoLines) {
            if (!appendMemo(rowid, position, text))
                return rollback();
        }
        // A COMMIT that fails can leave the transaction open, and the next BEGIN would then fail,
        // so it is rolled back.
        return exec("COMMIT") || rollback();
    }
};

BareCounter::BareCounter(const QString& dbPath, const QString& undoFolder,
                         const QString& memoDbPath)
    : d_(std::make_unique<Impl>()) {
    d_->undoFolder = undoFolder;
    QDir().mkpath(undoFolder);
    d_->db = openBare(dbPath);
    // A memo path selects the pair layout; without one the memos are expected in the main
    // database.
    const bool pair = !memoDbPath.isEmpty();
    // With exclusive locking mode SQLite keeps a lock once it has it, and the empty exclusive
    // transaction takes it right away. The memo database is attached before that, so it is locked
    // as well, and a database in use elsewhere is noticed here and not in the first operation.
    if (d_->db == nullptr || (pair && !attachMemos(d_->db, memoDbPath)) ||
        !execBare(d_->db, "PRAGMA locking_mode=EXCLUSIVE") ||
        !execBare(d_->db, "BEGIN EXCLUSIVE; ROLLBACK")) {
        d_->message = QStringLiteral("cannot open ") + dbPath;
        sqlite3_close(d_->db);
        d_->db = nullptr;
        return;
    }
    sqlite3* db = d_->db;
    // Preparing here once means that the operations measured later do not spend time on parsing
    // SQL.
    d_->readingUpdate = Statement(db, updateSql(kReadingFields, std::size(kReadingFields)));
    d_->paymentUpdate = Statement(db, updateSql(kPaymentFields, std::size(kPaymentFields)));
    d_->allUpdate = Statement(db, updateAllSql());
    d_->addInsert = Statement(db, insertSql(kAddFields, std::size(kAddFields)));
    const QString memos = pair ? QStringLiteral("memo.memos") : QStringLiteral("memos");
    d_->memoAppend = Statement(db, memoUpsert(memos));
    d_->memoReplace = Statement(db, memoReplace(memos));
    d_->selectRow = Statement(db, QStringLiteral("SELECT * FROM main.ledger WHERE rowid = ?"));
    d_->selectMemos =
        Statement(db, QStringLiteral("SELECT position, body FROM %1 WHERE rid = ?").arg(memos));
    if (!d_->readingUpdate || !d_->paymentUpdate || !d_->allUpdate || !d_->addInsert ||
        !d_->memoAppend || !d_->memoReplace || !d_->selectRow || !d_->selectMemos) {
        d_->fail(db);
        d_->readingUpdate = {};
        sqlite3_close(db);
        d_->db = nullptr;
    }
}

BareCounter::~BareCounter() {
    // The statements go before the connection.
    d_->readingUpdate = {};
    d_->paymentUpdate = {};
    d_->allUpdate = {};
    d_->addInsert = {};
    d_->memoAppend = {};
    d_->memoReplace = {};
    d_->selectRow = {};
    d_->selectMemos = {};
    // After a failed opening db is null, which sqlite3_close accepts.
    sqlite3_close(d_->db);
}

// To be asked before the first operation, since the operations do not check the connection
// themselves.
bool BareCounter::isOpen() const {
    return d_->db != nullptr;
}

// A later success does not clear the text, so it is meaningful only right after an operation has
// returned false.
QString BareCounter::error() const {
    return d_->message;
}

// The undo copy is complete before the ledger changes, and if it fails the row is left as it was.
bool BareCounter::postReading(int rowid, quint64 serial) {
    return d_->makeUndoCopy(rowid) &&
           d_->commitRow(d_->readingUpdate, kReadingFields, std::size(kReadingFields), rowid,
                         serial, {{分月止码, readingLine(serial)}});
}

// Writes the same fields and memo lines as postPayment but makes no undo copy. An undo file the
// row already has stays as it is and holds an older state.
bool BareCounter::settle(int rowid, quint64 serial) {
    return d_->commitRow(d_->paymentUpdate, kPaymentFields, std::size(kPaymentFields), rowid,
                         serial,
                         {{备, journalEntry(serial)},
                          {分月止码, QString(41, QLatin1Char('-')) + QStringLiteral("\r\n")}});
}

// The copy saves the row as it was before the payment, which is the state cancelPayment goes back
// to.
bool BareCounter::postPayment(int rowid, quint64 serial) {
    return d_->makeUndoCopy(rowid) &&
           d_->commitRow(d_->paymentUpdate, kPaymentFields, std::size(kPaymentFields), rowid,
                         serial,
                         {{备, journalEntry(serial)},
                          {分月止码, QString(41, QLatin1Char('-')) + QStringLiteral("\r\n")}});
}

bool BareCounter::cancelPayment(int rowid) {
    sqlite3* copy = nullptr;
    const QByteArray path = d_->undoPath(rowid).toUtf8();
    // Read-only opening does not create a missing file, so a row without an undo copy fails here.
    // SQLite usually hands out a connection even then; it supplies the message and still has to be
    // closed.
    if (sqlite3_open_v2(path.constData(), &copy, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        d_->fail(copy);
        sqlite3_close(copy);
        return false;
    }
    bool ok = true;
    {
        Statement row(copy, QStringLiteral("SELECT * FROM ledger"));
        Statement memos(copy, QStringLiteral("SELECT position, body FROM memos"));
        // BEGIN stands last, so the ledger's transaction starts only once the copy has proved
        // readable and holds a row.
        ok = row && memos && sqlite3_step(row.get()) == SQLITE_ROW && d_->exec("BEGIN");
        sqlite3_stmt* update = d_->allUpdate.get();
        const int columns = int(d_->plain.size());
        // Column i of the copy goes to parameter i + 1 of the update, which works because both
        // follow the order of plain. The values keep their SQLite types.
        for (int i = 0; ok && i < columns; ++i)
            ok = sqlite3_bind_value(update, i + 1, sqlite3_column_value(row.get(), i)) == SQLITE_OK;
        ok = ok && sqlite3_bind_int(update, columns + 1, rowid) == SQLITE_OK &&
             d_->allUpdate.run() && sqlite3_changes(d_->db) == 1;
        while (ok && sqlite3_step(memos.get()) == SQLITE_ROW) {
            sqlite3_stmt* memo = d_->memoReplace.get();
            sqlite3_bind_int(memo, 1, rowid);
            sqlite3_bind_value(memo, 2, sqlite3_column_value(memos.get(), 0));
            sqlite3_bind_value(memo, 3, sqlite3_column_value(memos.get(), 1));
            ok = d_->memoReplace.run();
        }
        // If both statements on the copy were prepared, the error is looked up on the ledger's
        // connection, otherwise on the copy's. It is read before the close and the rollback below.
        if (!ok && row && memos)
            d_->fail(d_->db);
        else if (!ok)
            d_->fail(copy);
    }
    sqlite3_close(copy);
    if (!ok) {
        // When the transaction was not yet begun this fails without effect, so its result is
        // ignored.
        execBare(d_->db, "ROLLBACK");
        return false;
    }
    // The undo file is not removed, so it remains until the next copy of the row replaces it.
    return d_->exec("COMMIT") || d_->rollback();
}

// A single INSERT without BEGIN is a transaction of its own and is committed when run returns
// true. No memo rows are written for the new customer.
bool BareCounter::addCustomer(quint64 serial) {
    const FieldList fields = ledgerFields();
    sqlite3_stmt* insert = d_->addInsert.get();
    for (std::size_t i = 0; i < std::size(kAddFields); ++i) {
        const int index = int(i + 1);
        switch (kAddFields[i]) {
        case 用户名称:
            bindText(insert, index, QStringLiteral("新户%1").arg(serial));
            break;
        case 用户编号:
            // Padded with zeros to at least six digits after the leading 9: serial 42 gives
            // "9000042". Longer serials are not cut off.
            bindText(insert, index, QStringLiteral("9%1").arg(serial, 6, 10, QLatin1Char('0')));
            break;
        case 用户地址:
            bindText(insert, index, QStringLiteral("东风村一组%1号").arg(serial));
            break;
        default:
            bindFresh(insert, index, fields[kAddFields[i] - 1], serial);
        }
    }
    return d_->addInsert.run() || d_->fail(d_->db);
}

} // namespace vt::bench
