#include "billing/undo_copy.h"

#include "app/session.h"
#include "store/customer_ledger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStringEncoder>

namespace vt {

namespace {

const QString kCopySuffix = QStringLiteral("xdgj.kvr");
// The work pair a copy is built in before it replaces the customer's copy. Its name starts with
// "~" and has no "xdgj.kvr" ending, so no customer's copy is ever called so.
const QString kWorkCopy = QStringLiteral("~work.kvr");
// The alias a copy is read under.
const QString kCopyAlias = QStringLiteral("xdgja");
// Room for the suffix, the companion's and the engine's journal endings within 255 bytes.
constexpr int kMaxNameBytes = 200;

bool gb18030CanWrite(const QString& text) {
    QStringEncoder encoder("GB18030");
    (void)encoder.encode(text);
    return !encoder.hasError();
}

// Whether the name can stand in a file name as it is, on every system the office uses.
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

} // namespace

QString undoCopyFileName(const QString& customerName) {
    if (plainFileName(customerName))
        return customerName + kCopySuffix;
    // Plain names never start with "~", so a mapped name cannot meet a plain one.
    const QByteArray digest =
        QCryptographicHash::hash(customerName.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("~") + QString::fromLatin1(digest) + kCopySuffix;
}

QString undoCopyPath(const Session& session, const QString& folder, const QString& customerName) {
    return QDir(session.file(folder)).filePath(undoCopyFileName(customerName));
}

bool makeUndoCopy(Session& session, const QString& folder) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias) || engine.atStart() || engine.atEnd())
        return false;
    const QString name = engine.read(ledger::用户名称).toString();
    // On this system a folder is hidden only by a leading dot, which would change its name;
    // the folder is just made.
    const QString folderPath = session.file(folder);
    if (!QDir().mkpath(folderPath))
        return false;
    const QString work = QDir(folderPath).filePath(kWorkCopy);
    // The customer's own record: two customers of one name and number each get their own
    // record back when a cancel puts the copy in place.
    return engine.replaceWithCurrentRecord(undoCopyPath(session, folder, name), work);
}

std::optional<FieldValues> readUndoCopy(TableEngine& engine, const QString& copyPath,
                                        int ledgerRecord) {
    engine.close(kCopyAlias);
    std::optional<FieldValues> values;
    if (engine.open(copyPath, kCopyAlias) && engine.fieldCount() == ledger::kFieldCount &&
        engine.recordCount() >= 1) {
        engine.first();
        values.emplace();
        for (int position = 1; position <= ledger::kFieldCount; ++position)
            values->append({position, engine.read(position)});
    }
    engine.close(kCopyAlias);
    engine.setCurrent(kLedgerAlias);
    engine.goTo(ledgerRecord);
    return values;
}

} // namespace vt
