#pragma once

#include <QString>

namespace vt {

// The password the at-rest cipher is keyed with when the configuration does not set another.
inline constexpr char16_t kDefaultAtRestPassword[] = u"5826";

// The at-rest password: peizi.ini of the program folder, section "jmkl", key "jmkl"; the default
// when the file, the key or its value is missing.
QString atRestPassword(const QString& programFolder);

} // namespace vt
