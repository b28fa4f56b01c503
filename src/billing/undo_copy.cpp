#include "billing/undo_copy.h"

#include "billing/step_hook.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStringEncoder>

namespace vt {

namespace {

// A copy is named after the ledger it was taken from: "<name>xdgj.kvr".
const QString& kCopySuffix = kLedgerFile;
// The work pair a record's copy is built in before it replaces the copy. Each record has its
// own: a replacement that stopped halfway names its work pair until the copy's next open moves
// it in, and another record's copy must not be built there meanwhile. The names have no
// "xdgj.kvr" ending, so no copy is ever called so.
QString workCopyFileName(qint64 identity) {
    return QStringLiteral("~%1work.kvr").arg(quint64(identity), 16, 16, QChar(u'0'));
}
// The alias a copy is read under.
const QString kCopyAlias = QStringLiteral("xdgja");
// Room for the suffix, the companion's and the engine's journal endings within 255 bytes.
constexpr int kMaxNameBytes = 200;

bool gb18030CanWrite(const QString& text) {
    QStringEncoder encoder("GB18030");
    (void)encoder.encode(text);
    return !encoder.hasError();
}

// Whether the name could stand in a file name as it is, on every system the office uses.
bool plainFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'.') || name.startsWith(u'~') ||
        name.contains(QStringLiteral("..")) || name.endsWith(u' ') ||
        name.toUtf8().size() > kMaxNameBytes || !name.isValidUtf16() || !gb18030CanWrite(name))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

// Every field of the copy `path` (its first record), its identity and note; nullopt when it does
// not open as a copy of a ledger record. The copy is closed again and the ledger is current on
// record `ledgerRecord` afterwards, whatever happened.
std::optional<UndoCopy> readUndoCopy(TableEngine& engine, const QString& path, int ledgerRecord) {
    engine.close(kCopyAlias);
    std::optional<UndoCopy> copy;
    if (engine.open(path, kCopyAlias) && engine.fieldCount() == ledger::kFieldCount &&
        engine.recordCount() >= 1) {
        engine.first();
        copy.emplace();
        copy->path = path;
        for (int position = 1; position <= ledger::kFieldCount; ++position)
            copy->values.append({position, engine.read(position)});
        copy->identity = engine.identity();
        copy->note = engine.tableNote();
    }
    engine.close(kCopyAlias);
    if (engine.setCurrent(kLedgerAlias))
        engine.goTo(ledgerRecord);
    return copy;
}

QVariant valueOf(const UndoCopy& copy, int field) {
    return copy.values.at(field - 1).second;
}

// True when `found` holds exactly `record`.
bool onlyRecord(const std::optional<QList<int>>& found, int record) {
    return found && *found == QList<int>{record};
}

// Whether a copy that an earlier build named after the customer can only have been taken from
// the current record. Such a copy holds no identity; what ties it to a record is the name it is
// filed under and the record's own values, and a cancel that puts a wrong record back loses
// data, so the copy is taken only when all of these hold:
//   - its name, its number and its `id` (the place the record was added at) are the record's;
//   - no other record can have made it: the record is the only one of that name in the ledger,
//     or the only one with that number (a number that is not empty).
// Otherwise the copy is left alone and the record has no copy (a copy of a customer deleted
// since, renamed since or sharing name and number with another is never put back).
bool namedCopyIsTheRecords(TableEngine& engine, const UndoCopy& copy, int record) {
    const QString name = engine.read(ledger::用户名称).toString();
    const QString number = engine.read(ledger::用户编号).toString();
    if (copy.identity != 0 || valueOf(copy, ledger::用户名称).toString() != name ||
        valueOf(copy, ledger::用户编号).toString() != number ||
        valueOf(copy, ledger::id).toFloat() != engine.read(ledger::id).toFloat())
        return false;
    const bool onlyName = onlyRecord(engine.findEqual(ledger::用户名称, name, 2), record);
    const bool onlyNumber =
        !number.isEmpty() && onlyRecord(engine.findEqual(ledger::用户编号, number, 2), record);
    return onlyName || onlyNumber;
}

UndoCopySearch searched(std::optional<UndoCopy> copy) {
    UndoCopySearch search;
    search.result = copy ? UndoCopySearch::Result::Found : UndoCopySearch::Result::Unreadable;
    if (copy)
        search.copy = std::move(*copy);
    return search;
}

} // namespace

QString undoCopyFileName(qint64 identity) {
    return QStringLiteral("~%1").arg(quint64(identity), 16, 16, QChar(u'0')) + kCopySuffix;
}

QString undoCopyPath(const Session& session, const QString& folder, qint64 identity) {
    return QDir(session.file(folder)).filePath(undoCopyFileName(identity));
}

QString namedUndoCopyFileName(const QString& customerName) {
    if (plainFileName(customerName))
        return customerName + kCopySuffix;
    // Plain names never start with "~"; the 40 digits of the hash keep these names apart from
    // the 16 of an identity.
    const QByteArray digest =
        QCryptographicHash::hash(customerName.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("~") + QString::fromLatin1(digest) + kCopySuffix;
}

bool makeUndoCopy(Session& session, const LedgerRecord& record, const QString& folder,
                  const QString& note) {
    TableEngine& engine = session.engine;
    if (!standOn(engine, record))
        return false;
    const CurrentTableKeeper keeper(engine);
    // On this system a folder is hidden only by a leading dot, which would change its name;
    // the folder is just made.
    const QString folderPath = session.file(folder);
    if (!QDir().mkpath(folderPath))
        return false;
    const qint64 identity = engine.giveIdentity();
    if (identity == 0)
        return false;
    const QString work = QDir(folderPath).filePath(workCopyFileName(identity));
    return engine.replaceWithCurrentRecord(undoCopyPath(session, folder, identity), work, note);
}

UndoCopySearch findUndoCopy(Session& session, const LedgerRecord& record, const QString& folder) {
    TableEngine& engine = session.engine;
    UndoCopySearch missing;
    if (!standOn(engine, record))
        return missing;
    const int number = engine.recordNumber();
    if (const qint64 identity = engine.identity()) {
        const QString own = undoCopyPath(session, folder, identity);
        if (TableEngine::exists(own)) {
            UndoCopySearch search = searched(readUndoCopy(engine, own, number));
            // A file under this record's name that holds another record is no copy of it.
            if (search.result == UndoCopySearch::Result::Found && search.copy.identity != identity)
                return missing;
            return search;
        }
    }
    const QString named =
        QDir(session.file(folder))
            .filePath(namedUndoCopyFileName(engine.read(ledger::用户名称).toString()));
    if (!TableEngine::exists(named))
        return missing;
    UndoCopySearch search = searched(readUndoCopy(engine, named, number));
    if (search.result == UndoCopySearch::Result::Found &&
        !namedCopyIsTheRecords(engine, search.copy, number))
        return missing;
    return search;
}

bool putBackUndoCopy(TableEngine& engine, const UndoCopy& copy, int record) {
    if (!engine.setCurrent(kLedgerAlias))
        return false;
    engine.goTo(record);
    billingStep(1);
    bool restored = false;
    {
        EngineStep step(engine);
        if (step.begun() && engine.modify(copy.values)) {
            billingStep(2);
            restored = step.commit();
        }
    }
    engine.goTo(record);
    if (restored)
        billingStep(3);
    return restored;
}

} // namespace vt
