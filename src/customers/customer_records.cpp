#include "customers/customer_records.h"

#include "customers/customer_input.h"
#include "customers/ledger_insert.h"
#include "customers/position_caches.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"
#include "store/search_index.h"
#include "store/users_table.h"

namespace vt {

namespace {

const QString kVillageMissing =
    QStringLiteral("检测到即将加入的用户所在村组名尚未被设置，请先设置好村组名或重新填写包含"
                   "已有的村组名地址");
const QString kQuote = QStringLiteral("“");
const QString kUnquote = QStringLiteral("”");

// The address names no village group: says so, then offers to set one.
CustomerOutcome refuseVillage(Session& session, Dialogs& dialogs) {
    dialogs.inform(kVillageMissing);
    CustomerOutcome outcome;
    outcome.addedVillage = addVillageGroup(session, dialogs);
    return outcome;
}

bool ledgerReady(Session& session) {
    return session.engine.setCurrent(kLedgerAlias);
}

// Checks 2 to 6 of adding, in their order; false when one of them stops the add.
bool passesAddChecks(Session& session, const CustomerBoxes& boxes, Dialogs& dialogs,
                     CustomerOutcome& outcome) {
    if (!session.lastAddedAddress.isEmpty() && boxes.address == session.lastAddedAddress &&
        !dialogs.askYesNo(QStringLiteral("和上一用户") + session.lastAddedName +
                              QStringLiteral("地址完全一样,确定吗?"),
                          QStringLiteral("提醒询问：")))
        return false;
    if (!session.lastAddedNumber.isEmpty() && boxes.number == session.lastAddedNumber) {
        dialogs.inform(QStringLiteral("和上一用户") + session.lastAddedName +
                           QStringLiteral("编号完全一样,将无法按编号查找此户"),
                       QStringLiteral("请修改此用户编号"));
        return false;
    }
    // A box holding only blanks is as empty as one holding nothing.
    if (boxes.readingDate.trimmed().isEmpty()) {
        dialogs.inform(QStringLiteral("初次录入请将录入时日期或上次抄表日期填在抄表日期栏"));
        outcome.focusBox = &CustomerBoxes::readingDate;
        return false;
    }
    if (boxes.previousReading.trimmed().isEmpty()) {
        dialogs.inform(QStringLiteral("初次录入请将用户的表码填在当前止码栏,新表请填0"));
        outcome.focusBox = &CustomerBoxes::previousReading;
        return false;
    }
    if (boxes.name.isEmpty()) {
        outcome.reminderText = QStringLiteral("错误!添加新用户不能没有姓名!!!");
        outcome.focusName = true;
        return false;
    }
    return true;
}

// The customer number identifies a customer at the counter and in the searches: no two records
// share one that is not empty. Refuses (with a message naming the holder) a `number` that a record
// other than `self` (0: none) holds; false when so. The search goes through an index on the
// number field, so it does not read the ledger; it is the last check, so that a refusal for
// anything else never reaches the ledger (the first search of a ledger makes the index). The
// current record stays current.
bool numberIsFree(TableEngine& engine, const QString& number, int self, Dialogs& dialogs) {
    if (number.isEmpty())
        return true;
    const std::optional<QList<int>> holders = engine.findEqual(ledger::用户编号, number, 2);
    if (!holders) {
        dialogs.warn(QStringLiteral("用户编号无法核对,未作改动,请重试"));
        return false;
    }
    for (int holder : *holders) {
        if (holder == self)
            continue;
        const int keep = engine.recordNumber();
        engine.goTo(holder);
        const QString name = engine.read(ledger::用户名称).toString();
        engine.goTo(keep);
        dialogs.inform(QStringLiteral("用户编号") + number + QStringLiteral("已被第") +
                           QString::number(holder) + QStringLiteral("号用户“") + name +
                           QStringLiteral("”使用,两个用户不能用同一编号,请修改此用户编号"),
                       QStringLiteral("请修改此用户编号"));
        return false;
    }
    return true;
}

// A date box that shows the stored date without its time of day keeps the stored value, so that
// saving unchanged boxes changes no date.
QDateTime keptDate(const QDateTime& typed, const QDateTime& stored) {
    if (typed.date() == stored.date() && typed.time() == QTime(0, 0))
        return stored;
    return typed;
}

void removeSearchIndexes(Session& session) {
    removeFile(session.file(kNameIndexFile));
    removeFile(session.file(kNumberIndexFile));
}

// Empties the administrator password once the last customer is gone. The users table is open
// only for this and sealed again at once; sealing closes every table, so the ledger is opened
// again and made current.
bool resetAdministratorPassword(Session& session) {
    TableEngine& engine = session.engine;
    bool reset = false;
    // On the very first run the table is still open from the login.
    if ((engine.isOpen(kUsersAlias) || openUsersTable(engine, session.programFolder)) &&
        engine.setCurrent(kUsersAlias)) {
        engine.first();
        reset = engine.write(users::密码, QByteArray());
        reset = sealUsersTable(engine, session.programFolder) && reset;
    }
    // A ledger that cannot be opened again stays closed: the caller's next step on it fails.
    if (engine.isOpen(kLedgerAlias) || openLedger(engine, session.programFolder))
        std::ignore = engine.setCurrent(kLedgerAlias);
    return reset;
}

// Deletes the current record and packs the ledger as one step; when it was the first record,
// its `hd` goes to the new first record in the same step.
bool deleteCurrentRecord(TableEngine& engine, int place, const QByteArray& administratorCopy) {
    const bool deleted = [&] {
        EngineStep step(engine);
        if (!step.begun() || !engine.markDeleted() || !engine.pack())
            return false;
        if (place == 1 && engine.recordCount() > 0) {
            engine.goTo(1);
            if (!engine.write(ledger::hd, administratorCopy))
                return false;
        }
        return step.commit();
    }();
    if (!deleted)
        engine.goTo(place);
    return deleted;
}

} // namespace

CustomerOutcome addCustomer(Session& session, const CustomerBoxes& boxes,
                            const std::optional<LedgerRecord>& before, Dialogs& dialogs,
                            const Clock& clock) {
    CustomerOutcome outcome;
    if (!passesAddChecks(session, boxes, dialogs, outcome))
        return outcome;
    const CustomerInputResult read = readCustomerInput(boxes, InputUse::Add);
    if (!read.input) {
        dialogs.warn(read.refusal);
        outcome.focusBox = read.box;
        return outcome;
    }
    if (!findVillageGroup(session.programFolder, boxes.address))
        return refuseVillage(session, dialogs);
    const CustomerInput& input = *read.input;
    TableEngine& engine = session.engine;
    if (ledgerReady(session) && !numberIsFree(engine, input.number, 0, dialogs))
        return outcome;

    bool added = false;
    int position = 0;
    if (ledgerReady(session)) {
        dropPositionCaches(session);
        if (before && standOn(engine, *before)) {
            const auto next = insertCustomerBefore(session, before->number, input);
            added = next.has_value();
            position = next.value_or(0);
        } else {
            added = appendCustomerRecord(engine, input);
            position = engine.recordNumber();
        }
    }

    if (added) {
        outcome.changed = true;
        outcome.reminderText = QStringLiteral("恭喜您:用户 ") + kQuote + input.name + kUnquote +
                               QStringLiteral(" 添加成功!!!");
        session.returnPosition = position;
        appendLog(session, QStringLiteral("添加用户") + input.name, clock.now());
        outcome.focusName = true;
        outcome.removeCloseBox = true;
        session.customerListChange = Session::CustomerListChange::Added;
    } else {
        // The boxes are emptied either way: without a word the clerk would take the add as done.
        outcome.reminderText = QStringLiteral("添加不成功请重试!!!");
    }
    session.lastAddedName = boxes.name;
    session.lastAddedNumber = boxes.number;
    session.lastAddedAddress = boxes.address;
    outcome.clearAddedBoxes = true;
    return outcome;
}

CustomerOutcome modifyCustomer(Session& session, const LedgerRecord& record,
                               const CustomerBoxes& boxes, Dialogs& dialogs, const Clock& clock) {
    CustomerOutcome outcome;
    TableEngine& engine = session.engine;
    const bool hasRecord = standOn(engine, record) && !engine.isDeleted();
    session.returnPosition = engine.recordNumber();

    const CustomerInputResult read = readCustomerInput(boxes, InputUse::Modify);
    if (!read.input) {
        dialogs.warn(read.refusal);
        outcome.focusBox = read.box;
        return outcome;
    }
    if (read.input->name.isEmpty()) {
        dialogs.warn(QStringLiteral("用户名称不能为空"));
        return outcome;
    }
    if (!findVillageGroup(session.programFolder, boxes.address))
        return refuseVillage(session, dialogs);
    if (hasRecord && !numberIsFree(engine, read.input->number, engine.recordNumber(), dialogs))
        return outcome;

    const CustomerInput& input = *read.input;
    bool modified = false;
    bool listChanged = false, numberChanged = false;
    if (hasRecord) {
        listChanged = input.name != engine.read(ledger::用户名称).toString() ||
                      input.address != engine.read(ledger::用户地址).toString();
        numberChanged = input.number != engine.read(ledger::用户编号).toString();
        const QDateTime readingDate =
            keptDate(input.readingDate, engine.read(ledger::上次抄表日).toDateTime());
        const QDateTime recordDate =
            keptDate(input.recordDate, engine.read(ledger::本次日).toDateTime());
        EngineStep step(engine);
        if (step.begun()) {
            const bool ok = engine.modify({
                                {ledger::用户名称, input.name},
                                {ledger::用户编号, input.number},
                                {ledger::上次抄表日, readingDate},
                                {ledger::本次日, recordDate},
                                {ledger::营占比, input.share},
                                {ledger::生价, input.residentialPrice},
                                {ledger::营价, input.commercialPrice},
                                {ledger::上欠, input.previousArrears},
                                {ledger::用户欠费, input.currentBalance},
                                {ledger::管户员, input.reader},
                                {ledger::备2, input.remark},
                                {ledger::用户地址, input.address},
                            }) &&
                            engine.modify({
                                {ledger::月最低消费, input.monthlyMinimum},
                                {ledger::月气损, input.monthlyGasLoss},
                            });
            modified = ok && step.commit();
        }
    }

    outcome.removeCloseBox = true;
    if (!modified) {
        outcome.reminderText = QStringLiteral("修改不成功请重试!!!");
        outcome.focusName = true;
        return outcome;
    }
    if (listChanged)
        session.customerListChange = Session::CustomerListChange::Modified;
    if (numberChanged)
        removeSearchIndexes(session);
    outcome.changed = true;
    outcome.reminderText = QStringLiteral("恭喜您!用户 ") + kQuote + input.name + kUnquote +
                           QStringLiteral(" 修改成功!!!");
    outcome.caption =
        QStringLiteral("用户 ") + kQuote + input.name + kUnquote + QStringLiteral("的信息已经修改");
    appendLog(session, QStringLiteral("修改用户") + input.name + QStringLiteral("资料"),
              clock.now());
    outcome.showNavigation = true;
    return outcome;
}

CustomerOutcome deleteCustomer(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                               const Clock& clock) {
    CustomerOutcome outcome;
    TableEngine& engine = session.engine;
    if (!standOn(engine, record))
        return outcome;
    if (!dialogs.askYesNo(QStringLiteral("真的要删呀"), QStringLiteral("警告询问："))) {
        outcome.reminderText = QStringLiteral("没有删除请放心!!!");
        return outcome;
    }

    const int place = engine.recordNumber();
    const QString name = engine.read(ledger::用户名称).toString();
    const QByteArray administratorCopy = engine.read(ledger::hd).toByteArray();
    dropPositionCaches(session);
    if (!deleteCurrentRecord(engine, place, administratorCopy)) {
        outcome.reminderText = QStringLiteral("删除不成功请重试!!!");
        return outcome;
    }

    outcome.changed = true;
    outcome.reminderText = QStringLiteral("恭喜您!用户 ") + kQuote + name + kUnquote +
                           QStringLiteral(" 已被成功删除!!!");
    outcome.clearAllBoxes = true;
    outcome.caption =
        QStringLiteral("用户 ") + kQuote + name + kUnquote + QStringLiteral(" 已经被删除");
    session.customerListChange = Session::CustomerListChange::Deleted;
    session.returnPosition = place - 1;

    if (engine.recordCount() == 0 && resetAdministratorPassword(session))
        dialogs.inform(QStringLiteral("数据库中已没有用户资料,管理员登录密码已被初始化为空"));
    appendLog(session, QStringLiteral("删除用户") + name, clock.now());
    if (engine.setCurrent(kLedgerAlias))
        engine.goTo(place - 1);
    outcome.showNavigation = true;
    outcome.removeCloseBox = true;
    return outcome;
}

} // namespace vt
