#include "customers/id_reorder.h"

#include "customers/customer_records.h"
#include "customers/position_caches.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"

#include <QRegularExpression>
#include <QVariant>

namespace vt {

namespace {

constexpr int kIdColumn = 4;
const QString kSortAlias = QStringLiteral("idsort");
const QString kListChanged =
    QStringLiteral("列表与数据库的用户数不一致，请关闭表格后重新执行“修改 ID”，数据库未作改动");
const QString kSortFailed = QStringLiteral("排序失败，数据库中用户的顺序未变");
const QString kSortedNotReopened =
    QStringLiteral("数据库已按用户ID排序,但用户数据未能重新打开(磁盘可能已满),"
                   "请退出程序,腾出磁盘空间后重新启动");

QString notANumber(int row, const QString& text) {
    return QStringLiteral("第%1行的ID“%2”不是数字，ID只能是整数或小数，数据库未作改动")
        .arg(row)
        .arg(text);
}

// The id a text gives, when the whole text (blanks aside) is a decimal number.
std::optional<float> readId(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || value > 3.0e38 || value < -3.0e38)
        return std::nullopt;
    return float(value);
}

// The ledger sorted by address and the new ids into `sortedKvr`. The ids are written inside a
// step that is taken back once the sorted copy is built: they reach the ledger only with the
// sorted copy that replaces it, so a crash never leaves new ids in the old order.
bool sortWithIds(TableEngine& engine, const QList<float>& ids, const QString& sortedKvr) {
    const EngineStep step(engine); // never committed
    bool ok = step.begun();
    for (int k = 1; ok && k <= ids.size(); ++k) {
        engine.goTo(k);
        ok = engine.write(ledger::id, ids.at(k - 1));
    }
    return ok && engine.sortTo(sortedKvr, ledger::names({ledger::用户地址, ledger::id}));
}

// In the sorted copy the password copy belongs to the first record alone.
bool moveAdministratorCopy(TableEngine& engine, const QString& sortedKvr, const QVariant& kept) {
    if (!engine.open(sortedKvr, kSortAlias))
        return false;
    const bool ok = [&] {
        EngineStep step(engine);
        bool written = step.begun();
        for (int k = 1; written && k <= engine.recordCount(); ++k) {
            engine.goTo(k);
            if (k == 1)
                written = engine.write(ledger::hd, kept);
            else if (!engine.read(ledger::hd).toByteArray().isEmpty())
                written = engine.write(ledger::hd, QByteArray());
        }
        return written && step.commit();
    }();
    engine.close(kSortAlias);
    return ok;
}

} // namespace

bool openIdReorder(Session& session, Dialogs& dialogs) {
    TableEngine& engine = session.engine;
    dialogs.inform(kIdReorderInfo);
    if (!engine.setCurrent(kLedgerAlias))
        return false;
    const int position = engine.recordNumber();
    const bool made = engine.copyMatching(
        session.file(kListFile), {},
        ledger::names({ledger::用户编号, ledger::用户名称, ledger::用户地址, ledger::id}));
    engine.goTo(position);
    return made;
}

bool updateLedgerIds(Session& session, Dialogs& dialogs, const SheetSource& grid) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias))
        return false;
    const int count = engine.recordCount();
    if (grid.rows() < count || grid.columns() < kIdColumn) {
        dialogs.warn(kListChanged);
        return false;
    }
    QList<float> ids;
    ids.reserve(count);
    for (int k = 1; k <= count; ++k) {
        const QString text = grid.text(k, kIdColumn);
        const std::optional<float> id = readId(text);
        if (!id) {
            dialogs.warn(notANumber(k, text));
            return false;
        }
        ids << *id;
    }
    engine.goTo(1);
    const QVariant kept = engine.read(ledger::hd);
    const QString sorted = session.file(kIdSortFile);
    const bool built =
        sortWithIds(engine, ids, sorted) && moveAdministratorCopy(engine, sorted, kept);
    if (!built) {
        // The ledger is untouched; a leftover sorted pair is replaced by the next sort.
        std::ignore = TableEngine::removePair(sorted);
        std::ignore = engine.setCurrent(kLedgerAlias);
        dialogs.warn(kSortFailed);
        return false;
    }
    // The caches name customers by position: gone before any position changes.
    dropPositionCaches(session);
    engine.close(kLedgerAlias);
    const QString ledgerPath = session.file(kLedgerFile);
    // Once the replacement's intent is on the disk the new order is decided, even when its
    // last moves failed; opening the ledger finishes them.
    const bool replaced =
        TableEngine::replacePair(ledgerPath, sorted) || TableEngine::replacementPending(ledgerPath);
    const bool reopened = openLedger(engine, session.programFolder);
    if (!replaced) {
        std::ignore = TableEngine::removePair(sorted);
        dialogs.warn(kSortFailed);
        return false;
    }
    if (!reopened) {
        dialogs.warn(kSortedNotReopened);
        return true;
    }
    engine.first();
    dialogs.inform(kIdsSorted);
    return true;
}

} // namespace vt
