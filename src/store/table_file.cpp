/*
 * Builds, checks, attaches and removes the two SQLite files that together hold one table. Both
 * ways of building clear the old files, write schema and records under a random pair id, and
 * finish in endBuild, which tidies a success and deletes a failure. Opening relies on the same
 * marks: looksLikeTableFile tests the raw header bytes, the companion is attached as "memo", and
 * readFieldList accepts the pair only when both meta tables agree. Functions that name the schema
 * "memo" need the companion attached first; what they share is the connection passed in.
 */
#include "store/table_file.h"

#include "platform/files.h"
#include "store/field_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace vt::store {

namespace {

// createSchema writes these into the meta tables and magicMatches and readFieldList compare them
// exactly, so changing one makes existing tables unreadable.
const QByteArray tableMagic = "veltrane record table";
const QByteArray memoMagic = "veltrane memo file";
const QByteArray formatVersion = "1";
// A table whose records carry an order key (column `ord`); see stored_order.h. Earlier builds
// refuse it rather than read its records in row-id order.
const QByteArray orderedFormatVersion = "2";
// Length of the header that starts every SQLite database file.
constexpr int headerSize = 100;

// Takes the bytes most significant first: 0x10 0x00 gives 0x10, then 0x1000, which is 4096. The
// caller makes sure that offset + size stays inside the array, and more than four bytes would not
// fit the result.
quint32 bigEndian(const QByteArray& bytes, int offset, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// A journal holds a pending rollback when it starts with the journal magic.
bool journalIsHot(const QString& journal) {
    QFile file(journal);
    // A journal that is missing or cannot be opened counts as not hot.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    // An empty or shorter journal yields fewer than eight bytes and therefore does not match.
    return file.read(8) == magic;
}

// The pair id a companion holds while its pair is being built: it matches no table's id, so a
// pair whose build never finished never opens.
const QByteArray unfinishedPairId = "unfinished";

// Opens no transaction of its own, so a failure can leave part of the schema for the caller to
// roll back or delete. The companion's pair id is a separate argument so that a build can write a
// placeholder there first.
bool createSchema(Connection& connection, const FieldList& fields, const QByteArray& pairId,
                  const QByteArray& memoPairId) {
    QByteArray records = "CREATE TABLE main.records(rid INTEGER PRIMARY KEY, "
                         "del INTEGER NOT NULL DEFAULT 0";
    // Columns are named by position, not by field name: the second field is c2 whatever it is
    // called. Field names therefore never become part of the SQL text.
    for (int i = 0; i < fields.size(); ++i)
        records += ", c" + QByteArray::number(i + 1) + ' ' + columnType(fields.at(i).type);
    records += ')';
    if (!connection.exec("CREATE TABLE main.meta(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;"
                         "CREATE TABLE main.fields(position INTEGER PRIMARY KEY, "
                         "name TEXT NOT NULL, type TEXT NOT NULL, width INTEGER NOT NULL);"
                         "CREATE TABLE memo.meta(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;"
                         "CREATE TABLE memo.memos(rid INTEGER NOT NULL, position INTEGER NOT NULL,"
                         " body TEXT NOT NULL, UNIQUE(rid, position));") ||
        !connection.exec(records))
        return false;
    for (const QByteArray& schema : {QByteArray("main"), QByteArray("memo")}) {
        // A schema name cannot be a bound parameter, so each file needs its own statement.
        Statement meta(connection.get(), "INSERT INTO " + schema + ".meta VALUES(?, ?)");
        const QByteArray magic = schema == "main" ? tableMagic : memoMagic;
        for (const auto& [key, value] :
             {std::pair{QByteArray("magic"), magic}, std::pair{QByteArray("format"), formatVersion},
              std::pair{QByteArray("pair"), schema == "main" ? pairId : memoPairId}}) {
            if (!meta.bindText(1, QString::fromLatin1(key)) ||
                !meta.bindText(2, QString::fromLatin1(value)) || !meta.run())
                return false;
        }
    }
    Statement insert(connection.get(), "INSERT INTO main.fields VALUES(?, ?, ?, ?)");
    // The stored position is i + 1, the same number as in the column name; readFieldList depends
    // on that match.
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& field = fields.at(i);
        if (!insert.bindInt(1, i + 1) || !insert.bindText(2, field.name) ||
            !insert.bindText(3, QString::fromLatin1(typeName(field.type))) ||
            !insert.bindInt(4, field.width) || !insert.run())
            return false;
    }
    return true;
}

// Writes the file of the attached database `schema` to the disk.
bool syncDatabase(Connection& connection, const char* schema) {
    sqlite3_file* file = nullptr;
    // The file object belongs to SQLite and must not be closed here. A null method table means
    // that no file is open behind it.
    if (sqlite3_file_control(connection.get(), schema, SQLITE_FCNTL_FILE_POINTER, &file) !=
            SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr)
        return false;
    // Called directly because SQLite itself issues no syncs under the synchronous=OFF of a build.
    return file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

// A pair being built is new, so it needs no journal: until the build is complete no table with
// its name opens, and a build that fails or is cut short is removed whole.
bool setBuildMode(Connection& connection) {
    for (const QByteArray& schema : {QByteArray("main"), QByteArray("memo")}) {
        if (connection.queryText("PRAGMA " + schema + ".journal_mode=OFF") != QStringLiteral("off") ||
            !connection.exec("PRAGMA " + schema + ".synchronous=OFF"))
            return false;
    }
    return true;
}

// Completes a built pair: its records on the disk first, then the companion's pair id, which
// makes the two files a table.
bool finishBuild(Connection& connection, const QByteArray& pairId, bool durable) {
    // Were the id to reach the disk before the records, a power cut could leave a pair that opens
    // with records missing.
    if (durable && (!syncDatabase(connection, "main") || !syncDatabase(connection, "memo")))
        return false;
    Statement finish(connection.get(), "UPDATE memo.meta SET value = ? WHERE key = 'pair'");
    // An UPDATE that matches no row still succeeds, so the change count is what proves that the
    // mark was written. The callers have no transaction open here, so the row is in the file
    // before the second sync.
    return finish.bindText(1, QString::fromLatin1(pairId)) && finish.run() &&
           sqlite3_changes(connection.get()) == 1 && (!durable || syncDatabase(connection, "memo"));
}

// Stops at the first file that cannot be removed; those earlier in the list are gone by then.
bool removePairFiles(const QString& kvr) {
    for (const QString& file : pairFiles(kvr)) {
        if (!removeFile(file))
            return false;
    }
    return true;
}

// The end of every build: a built pair loses its idle journals (and with `syncTheFolder` its
// folder is synced); a failed one is removed whole.
bool endBuild(const QString& kvr, bool built, bool syncTheFolder) {
    // A failure while tidying up also turns the result to false, so a fully written pair is
    // deleted too and the caller never gets false with a pair meant to be kept.
    if (built)
        built = removeIdleJournal(kvr) && removeIdleJournal(companionOf(kvr)) &&
                (!syncTheFolder || syncFolder(QFileInfo(kvr).absolutePath()));
    if (!built)
        removePairFiles(kvr);
    return built;
}

} // namespace

// Makes different spellings of one path compare equal, such as "a/../b.kvr" and "b.kvr". It works
// on the text alone, so the file need not exist and symbolic links are not resolved.
QString absolutePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The extension is matched in any case but the new one is lower case: "JOBS.KVR" gives "JOBS.edt".
// Any other name is kept whole, so "jobs.dat" gives "jobs.dat.edt".
QString companionOf(const QString& kvrPath) {
    if (kvrPath.endsWith(QStringLiteral(".kvr"), Qt::CaseInsensitive))
        return kvrPath.chopped(4) + QStringLiteral(".edt");
    return kvrPath + QStringLiteral(".edt");
}

// SQLite chooses this name itself, so the suffix must stay exactly as it is.
QString journalOf(const QString& databasePath) {
    return databasePath + QStringLiteral("-journal");
}

QString intentOf(const QString& kvrPath) {
    return kvrPath + QStringLiteral(".swap");
}

bool looksLikeTableFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(headerSize);
    // The explicit length keeps the zero byte that ends the text, which is part of the 16-byte
    // signature.
    if (header.size() < headerSize || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    quint32 pageSize = bigEndian(header, 16, 2);
    // 65536 does not fit the two-byte field, so SQLite stores 1 for it.
    if (pageSize == 1)
        pageSize = 65536;
    // The last test accepts powers of two only: 4096 & 4095 is 0, while 5000 & 4999 is not.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    // 1 = rollback journal; 2 would be a write-ahead log, which tables never use.
    if (header.at(18) != 1 || header.at(19) != 1)
        return false;
    // Must come before the size tests, because an interrupted transaction can leave the file at an
    // odd length until it is rolled back.
    if (journalIsHot(journalOf(path)))
        return true; // SQLite restores the file from its journal first
    const qint64 size = file.size();
    if (size < pageSize || size % pageSize != 0)
        return false;
    const quint32 changeCounter = bigEndian(header, 24, 4);
    const quint32 pages = bigEndian(header, 28, 4);
    const quint32 validFor = bigEndian(header, 92, 4);
    // The page count in the header holds only while the two counters agree; otherwise it may be
    // stale and is ignored. With 4096-byte pages and a count of 10, a file of 36864 bytes is
    // refused and one of 40960 or more passes.
    return validFor != changeCounter || size >= qint64(pages) * pageSize;
}

bool removeIdleJournal(const QString& databasePath) {
    const QString journal = journalOf(databasePath);
    if (!QFileInfo::exists(journal))
        return true;
    // Deleting a hot journal would leave a half-written transaction in the database for good.
    if (journalIsHot(journal))
        return false;
    return removeFile(journal);
}

void removeOrphanSuperJournals(const QString& kvrPath) {
    const QString kvr = absolutePath(kvrPath);
    // A remaining journal may name a super-journal, and SQLite takes a journal whose super-journal
    // is missing as already committed. Deleting it too early would therefore lose the rollback.
    if (QFileInfo::exists(journalOf(kvr)) || QFileInfo::exists(journalOf(companionOf(kvr))))
        return;
    const QFileInfo info(kvr);
    const QDir folder = info.dir();
    for (const QString& name :
         folder.entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden))
        removeFile(folder.filePath(name));
}

// The five fixed names are listed whether or not the files exist; super-journals are listed only
// as found in the folder at this moment.
QStringList pairFiles(const QString& kvrPath) {
    const QString kvr = absolutePath(kvrPath);
    const QString edt = companionOf(kvr);
    QStringList files{kvr, edt, journalOf(kvr), journalOf(edt), intentOf(kvr)};
    const QFileInfo info(kvr);
    const QDir folder = info.dir();
    const QStringList superJournals =
        folder.entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : superJournals)
        files << folder.filePath(name);
    return files;
}

bool validFieldList(const FieldList& fields) {
    if (fields.isEmpty())
        return false;
    QSet<QString> names;
    for (const FieldDef& field : fields) {
        // Trimming serves only the test for blank names. Duplicates are compared as written, so
        // "Name" and "name" count as two fields.
        if (field.name.trimmed().isEmpty() || names.contains(field.name))
            return false;
        names.insert(field.name);
        // Width is checked for text and bytes only; other types pass with any width.
        const bool sized = field.type == FieldType::Text || field.type == FieldType::Bytes;
        if (sized && (field.width < 1 || field.width > 65535))
            return false;
    }
    return true;
}

QByteArray columnList(int count) {
    QByteArray list;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            list += ", ";
        list += 'c' + QByteArray::number(i);
    }
    return list;
}

bool setExclusiveLocking(Connection& connection) {
    // Without a schema name this holds for every database attached later too.
    return connection.exec("PRAGMA locking_mode=EXCLUSIVE");
}

// Works only after setExclusiveLocking, since in normal mode the ROLLBACK would give the locks up
// again. The companion must be attached by then to be locked as well.
bool takeExclusiveLocks(Connection& connection) {
    // In exclusive locking mode the locks taken by the transaction stay after it ends; ending it
    // without a commit spares the syncs of a two-file commit.
    return connection.exec("BEGIN EXCLUSIVE") && connection.exec("ROLLBACK");
}

// To be called outside a transaction, because SQLite refuses to change the synchronous setting
// inside one.
bool setDurability(Connection& connection) {
    for (const QByteArray& schema : {QByteArray("main"), QByteArray("memo")}) {
        if (connection.queryText("PRAGMA " + schema + ".journal_mode=DELETE") !=
                QStringLiteral("delete") ||
            !connection.exec("PRAGMA " + schema + ".synchronous=FULL"))
            return false;
    }
    return true;
}

namespace {

enum class AttachMode { ReadWrite, Create, ReadOnly };

bool attachAs(Connection& connection, const QString& path, const QByteArray& schema,
              AttachMode mode) {
    QByteArray uri = existingFileUri(path);
    // Both replacements look for the literal "?mode=rw"; if existingFileUri wrote it differently,
    // the URI would silently keep its old mode.
    if (mode == AttachMode::Create)
        uri.replace("?mode=rw", "?mode=rwc");
    else if (mode == AttachMode::ReadOnly)
        uri.replace("?mode=rw", "?mode=ro");
    // The path is bound, so quotes in it need no escaping, but the schema name is pasted into the
    // SQL and must be a fixed word.
    Statement attach(connection.get(), "ATTACH DATABASE ? AS " + schema);
    return attach.isValid() &&
           sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK &&
           attach.run();
}

} // namespace

bool attachCompanion(Connection& connection, const QString& edtPath, bool create) {
    return attachAs(connection, edtPath, "memo",
                    create ? AttachMode::Create : AttachMode::ReadWrite);
}

bool attachCompanionReadOnly(Connection& connection, const QString& edtPath) {
    return attachAs(connection, edtPath, "memo", AttachMode::ReadOnly);
}

// A file without a meta table fails at preparing the statement and one without the row at the
// step; both simply give false.
bool magicMatches(Connection& connection, const QByteArray& schema) {
    Statement meta(connection.get(), "SELECT value FROM " + schema + ".meta WHERE key = ?");
    if (!meta.isValid() || !meta.bindText(1, QStringLiteral("magic")) || meta.step() != SQLITE_ROW)
        return false;
    return meta.textAt(0).toLatin1() == (schema == "main" ? tableMagic : memoMagic);
}

std::optional<FieldList> readFieldList(Connection& connection) {
    if (!magicMatches(connection, "main") || !magicMatches(connection, "memo"))
        return std::nullopt;
    QString pairIds[2];
    int index = 0;
    for (const QByteArray& schema : {QByteArray("main"), QByteArray("memo")}) {
        Statement meta(connection.get(), "SELECT key, value FROM " + schema + ".meta");
        bool formatOk = false;
        while (meta.step() == SQLITE_ROW) {
            const QString key = meta.textAt(0);
            if (key == QStringLiteral("format")) {
                // addOrderKey raises the format in the main file alone, so a companion that claims
                // format 2 is refused.
                const QByteArray format = meta.textAt(1).toLatin1();
                formatOk =
                    format == formatVersion || (schema == "main" && format == orderedFormatVersion);
            } else if (key == QStringLiteral("pair"))
                pairIds[index] = meta.textAt(1);
        }
        if (!formatOk || pairIds[index].isEmpty())
            return std::nullopt;
        ++index;
    }
    // A build cut short is turned away here, as its companion still holds the unfinished id.
    if (pairIds[0] != pairIds[1])
        return std::nullopt;

    FieldList fields;
    Statement list(connection.get(),
                   "SELECT position, name, type, width FROM main.fields ORDER BY position");
    if (!list.isValid())
        return std::nullopt;
    int rc = SQLITE_ROW;
    while ((rc = list.step()) == SQLITE_ROW) {
        const auto type = typeFromName(list.textAt(2).toLatin1());
        // Positions must run 1, 2, 3 without a gap, since each one selects its column: after two
        // fields the next row has to be 3.
        if (list.intAt(0) != fields.size() + 1 || !type)
            return std::nullopt;
        fields.append(FieldDef{list.textAt(1), *type, int(list.intAt(3))});
    }
    // The loop ends on errors as well as at the end; without this test a failed read would pass as
    // a shorter field list.
    if (rc != SQLITE_DONE || !validFieldList(fields))
        return std::nullopt;
    return fields;
}

bool hasOrderKey(Connection& connection) {
    Statement meta(connection.get(), "SELECT value FROM main.meta WHERE key = 'format'");
    return meta.isValid() && meta.step() == SQLITE_ROW &&
           meta.textAt(0).toLatin1() == orderedFormatVersion;
}

// Both files get the same id at once, so there is no finishing step; the caller's transaction is
// what keeps a partial pair from being seen.
bool createPairTables(Connection& connection, const FieldList& fields, const QByteArray& pairId) {
    return validFieldList(fields) && createSchema(connection, fields, pairId, pairId);
}

// Existing records hold NULL in the new column until the caller fills it. A second call fails,
// because the column is already there.
bool addOrderKey(Connection& connection) {
    if (!connection.exec("ALTER TABLE main.records ADD COLUMN ord INTEGER"))
        return false;
    Statement meta(connection.get(), "UPDATE main.meta SET value = ? WHERE key = 'format'");
    return meta.isValid() && meta.bindText(1, QString::fromLatin1(orderedFormatVersion)) &&
           meta.run() && sqlite3_changes(connection.get()) == 1;
}

QByteArray findIndexName(int position) {
    return "vt_find_c" + QByteArray::number(position);
}

// SQLite wants the schema on the index name, not on the table. The position goes into the SQL
// unchecked, so the caller must have validated it.
bool addFindIndex(Connection& connection, int position) {
    return connection.exec("CREATE INDEX IF NOT EXISTS main." + findIndexName(position) +
                           " ON records(c" + QByteArray::number(position) + ")");
}

bool buildPair(const QString& kvrPath, const FieldList& fields, const PairFiller& fill,
               BuildUse use) {
    if (!validFieldList(fields))
        return false;
    const QString kvr = absolutePath(kvrPath);
    // The old pair goes before the new one is started, so a later failure leaves neither.
    if (!removePairFiles(kvr))
        return false;
    const QByteArray pairId = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    // Table gets the placeholder id, the final mark and all syncs; SwapSource gets its real id at
    // once and only the file syncs; Scratch gets the mark but no sync.
    const bool table = use != BuildUse::SwapSource;
    const bool durable = use != BuildUse::Scratch;
    bool ok = false;
    {
        Connection connection;
        // The order matters: locking mode comes before the attach so that it covers the companion,
        // and the build mode before BEGIN because it cannot be changed inside a transaction.
        ok = connection.open(kvr, true) && setExclusiveLocking(connection) &&
             attachCompanion(connection, companionOf(kvr), true) && setBuildMode(connection) &&
             connection.exec("BEGIN EXCLUSIVE") &&
             createSchema(connection, fields, pairId, table ? unfinishedPairId : pairId) &&
             (!fill || fill(connection)) && connection.exec("COMMIT") &&
             (table ? finishBuild(connection, pairId, durable)
                    : syncDatabase(connection, "main") && syncDatabase(connection, "memo"));
    }
    return endBuild(kvr, ok, table && durable);
}

namespace {

bool attachForBuild(Connection& source, const QString& path, const char* schema) {
    return attachAs(source, path, schema, AttachMode::ReadWrite) &&
           source.queryText("PRAGMA " + QByteArray(schema) + ".journal_mode=OFF") ==
               QStringLiteral("off") &&
           source.exec("PRAGMA " + QByteArray(schema) + ".synchronous=OFF");
}

// Runs `fill` on `source` with the new pair attached, in one transaction; the pair is detached
// again whatever happens, which also gives up the locks `source` took on it.
bool fillThrough(Connection& source, const QString& kvr, const PairFiller& fill) {
    bool ok = attachForBuild(source, kvr, kBuildSchema) &&
              attachForBuild(source, companionOf(kvr), kBuildMemoSchema) &&
              source.exec("BEGIN") && fill(source) && source.exec("COMMIT");
    // SQLite does not detach a database inside a transaction, so a failed fill has to be rolled
    // back first.
    if (source.inTransaction())
        source.exec("ROLLBACK");
    for (const char* schema : {kBuildMemoSchema, kBuildSchema}) {
        // An attach may have failed halfway, and detaching a schema that is not there is an error.
        // The DETACH stands before "&& ok" so that it runs even after an earlier failure.
        if (!source.queryText("SELECT name FROM pragma_database_list WHERE name = '" +
                              QByteArray(schema) + "'")
                 .isEmpty())
            ok = source.exec("DETACH DATABASE " + QByteArray(schema)) && ok;
    }
    return ok;
}

} // namespace

bool buildPairThrough(Connection& source, const QString& kvrPath, const FieldList& fields,
                      const PairFiller& fill, BuildUse use) {
    // SwapSource is refused because this way of building always starts with the unfinished id, and
    // an open transaction because BEGIN does not nest.
    if (!validFieldList(fields) || use == BuildUse::SwapSource || !source.isOpen() ||
        source.inTransaction())
        return false;
    const QString kvr = absolutePath(kvrPath);
    if (!removePairFiles(kvr))
        return false;
    const QByteArray pairId = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const bool durable = use != BuildUse::Scratch;
    bool ok = false;
    {
        Connection connection;
        ok = connection.open(kvr, true) && attachCompanion(connection, companionOf(kvr), true) &&
             setBuildMode(connection) && connection.exec("BEGIN") &&
             createSchema(connection, fields, pairId, unfinishedPairId) &&
             connection.exec("COMMIT");
    }
    ok = ok && fillThrough(source, kvr, fill);
    if (ok) {
        // A new connection starts with default settings, so the build mode is set again before the
        // final mark is written.
        Connection connection;
        ok = connection.open(kvr, false) && attachCompanion(connection, companionOf(kvr), false) &&
             setBuildMode(connection) && finishBuild(connection, pairId, durable);
    }
    return endBuild(kvr, ok, durable);
}

} // namespace vt::store
