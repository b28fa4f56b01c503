#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vt {

struct Session;
class TableEngine;

// The business settings of the users table that the run keeps in the session.
struct UsersSettings {
    QString unitName;
    qint16 reminderAmount = 0;
    QString deadlineDayText;
    float monthlyGasLoss = 0;
};

// The settings of the users table open in `engine` under its alias, read from its one record;
// nullopt when it is not open or holds no record. The users table is left current.
std::optional<UsersSettings> readUsersSettings(TableEngine& engine);

// Puts `settings` into the session (empty values for nullopt).
void applyUsersSettings(Session& session, const std::optional<UsersSettings>& settings);

} // namespace vt
