#pragma once

#include <QString>

namespace vt {

// Why the last call into a table file failed, for the developer: the call, the file and SQLite's
// own words, as "COMMIT /path/xdgj.kvr: database or disk is full (13)". Empty before any failure.
// The windows tell the clerk in their own words; this text goes to the developer's log.
QString lastStoreFailure();

} // namespace vt
