#include "app/main_preparation.h"

#include "app/command_table.h"
#include "app/login.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/store_failure.h"

#include <QDir>
#include <QVariant>

namespace vt {

namespace {

// Fields of the two reminder lists, in order; the sixth differs.
QStringList reminderFields(ledger::Field dateField) {
    return ledger::names({ledger::用户编号, ledger::用户名称, ledger::用户欠费, ledger::本年已交,
                          dateField, ledger::上次数, ledger::本次表数, ledger::管户员});
}

bool readingDue(const QDateTime& lastReading, const QDateTime& now) {
    const double days = daysBetween(lastReading, now);
    return amountGt(days, 90) && amountLt(days, 1800);
}

// The current record of the current table, seen through the condition's interface.
class CurrentRecord : public RecordView {
public:
    explicit CurrentRecord(const TableEngine& engine) : engine_(engine) {}
    QVariant value(int position) const override { return engine_.read(position); }
    QVariant value(const QString& name) const override { return engine_.read(name); }
    QString memo(int position) const override { return engine_.readMemo(position); }

private:
    const TableEngine& engine_;
};

// Counts the records of the ledger that satisfy `condition` and, when there are any, copies them
// with `fields` to the list "qd.kvr". The ledger is left current at its first record.
int makeReminderList(Session& session, const RecordCondition& condition,
                     const QStringList& fields) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias))
        return 0;
    int count = 0;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        if (engine.isDeleted())
            continue;
        if (condition(CurrentRecord(engine)))
            ++count;
    }
    // A reminder is advice: one whose list cannot be written is not shown, and the next start
    // makes it again.
    if (count > 0 && !engine.copyMatching(session.file(kListFile), condition, fields)) {
        qWarning("reminder list: %s", qUtf8Printable(lastStoreFailure()));
        count = 0;
    }
    engine.first();
    return count;
}

} // namespace

namespace {

QList<CommandId> commandsWhere(bool (*rule)(const CommandRow&)) {
    QList<CommandId> commands;
    for (const CommandRow& row : commandTable())
        if (rule(row))
            commands << row.id;
    return commands;
}

} // namespace

QList<CommandId> operatorDisabledCommands() {
    return commandsWhere(
        [](const CommandRow& row) { return row.role == RoleRule::AdministratorOnly; });
}

QList<CommandId> historyModeDisabledCommands() {
    return commandsWhere([](const CommandRow& row) { return row.data == DataRule::ChangesData; });
}

bool roleAllows(const Session& session, CommandId command) {
    return isAdministrator(session) || !operatorDisabledCommands().contains(command);
}

bool inHistoryMode(const Session& session) {
    return session.showingBackup || !session.viewedBackupName.isEmpty();
}

bool commandEnabled(const Session& session, CommandId command, bool hasOperation) {
    if (!hasOperation || !roleAllows(session, command))
        return false;
    return !inHistoryMode(session) || !historyModeDisabledCommands().contains(command);
}

bool isAdministrator(const Session& session) {
    return session.roleName == kAdministratorRole;
}

QString mainWindowCaption(const Session& session) {
    if (session.unitName.isEmpty())
        return kStoredMainCaption;
    return session.unitName + QStringLiteral("Veltrane系统");
}

void makeMonthFolders(const QString& programFolder) {
    QDir folder(programFolder);
    for (int month = 1; month <= 12; ++month)
        folder.mkpath(QString::number(month));
}

PrepareLedgerResult openAndPrepareLedger(Session& session) {
    // A login that checked the administrator's copy may have left the ledger open.
    session.engine.close(kLedgerAlias);
    return prepareLedger(session.engine, session.programFolder);
}

int makeReadingReminderList(Session& session, const QDateTime& now) {
    const auto due = [now](const RecordView& record) {
        return readingDue(record.value(ledger::上次抄表日).toDateTime(), now);
    };
    return makeReminderList(session, due, reminderFields(ledger::上次抄表日));
}

int makeArrearsReminderList(Session& session) {
    if (session.reminderAmount <= 0)
        return 0;
    const double amount = session.reminderAmount;
    const auto owing = [amount](const RecordView& record) {
        return amountGe(record.value(ledger::用户欠费).toDouble(), amount);
    };
    return makeReminderList(session, owing, reminderFields(ledger::上次交费日));
}

} // namespace vt
