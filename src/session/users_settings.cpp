/*
 * Carries the users table's settings into the session in two steps, reading record 1 into a plain
 * value and then copying that value over the session's fields.
 */
#include "session/users_settings.h"

#include "session/session.h"
#include "store/users_table.h"

namespace vt {

std::optional<UsersSettings> readUsersSettings(TableEngine& engine) {
    // The order matters: recordCount takes no alias, so the users table must be current before it
    // is asked.
    if (!engine.isOpen(kUsersAlias) || !engine.setCurrent(kUsersAlias) || engine.recordCount() < 1)
        return std::nullopt;
    engine.goTo(1);
    UsersSettings settings;
    settings.unitName = engine.read(users::b).toString();
    settings.reminderAmount = qint16(engine.read(users::提醒).toInt());
    settings.deadlineDayText = engine.read(users::jfjzr).toString();
    settings.monthlyGasLoss = engine.read(users::气损).toFloat();
    return settings;
}

void applyUsersSettings(Session& session, const std::optional<UsersSettings>& settings) {
    const UsersSettings values = settings.value_or(UsersSettings());
    session.unitName = values.unitName;
    session.reminderAmount = values.reminderAmount;
    session.deadlineDayText = values.deadlineDayText;
    session.monthlyGasLoss = values.monthlyGasLoss;
}

} // namespace vt
