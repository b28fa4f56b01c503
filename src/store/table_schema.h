#pragma once

#include "store/record_table.h"

#include <QString>
#include <optional>

namespace vt {

// The field list of the closed table pair `kvrPath` when both its files hold exactly the SQL
// objects this engine makes for a pair with those fields: its tables with their columns and the
// indexes of their keys, in format 2 the order key column (store/stored_order.h), the records'
// identity column (store/record_identity.h) and the indexes of searches by field. Anything
// else — a trigger, a view, an index, a table or a column of anyone else's, in either file — and
// the answer is nullopt; so it is for files that are no table (enciphered, damaged, foreign) and
// for a pair open in this process (whose files are then not touched). Both files are only read,
// on a connection that runs nothing their schema holds.
std::optional<FieldList> ownPairFields(const QString& kvrPath);

} // namespace vt
