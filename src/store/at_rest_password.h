#pragma once

#include <QString>
#include <optional>

namespace vt {

// The password the at-rest cipher is keyed with when the configuration does not set another.
inline constexpr char16_t kDefaultAtRestPassword[] = u"5826";

// The configuration file that may set it, in the program folder.
QString atRestPasswordFile(const QString& programFolder);

// The at-rest password: peizi.ini of the program folder, section "jmkl", key "jmkl"; the default
// when the file, the key or its value is missing. nullopt when peizi.ini is there but cannot be
// read (see iniReadStrict): the password is then unknown, and guessing the default would lock
// the data away under a password nobody set.
std::optional<QString> atRestPassword(const QString& programFolder);

} // namespace vt
