#pragma once

#include "platform/dialogs.h"
#include "session/window_mode.h"
#include "sheet/sheet_source.h"
#include "store/program_files.h"

#include <QString>
#include <QtGlobal>

namespace vt {

struct Session;

// Reordering customers ("修改 ID" in the tree menu): the ledger listed with its `id`, the ids
// edited in the table browser, then the ledger sorted by address and id.
inline const QString kIdReorderInfo = QStringLiteral(
    "可以修改用户在数据库中所处的位置，即排列顺序.id可以是小数,从小到大排列.调整用户id的目的是"
    "为了达到抄表员抄表顺序和抄表录入顺序的一致性.比如抄表员抄同一村组下的用户顺序是甲乙丙丁,"
    "而数据库中该村组用户顺序是丁丙乙甲,为了便于按照抄表员抄录的表单顺序录入到系统,可将系统内"
    "的顺序调整与表单一致.");
inline const QString kIdsSorted = QStringLiteral("数据库已按用户ID排序完毕");

// `openIdReorder`: shows the explanation and copies every ledger record, in stored order, into
// "qd.kvr" with the fields 用户编号, 用户名称, 用户地址 and id. The caller then sets the window
// mode WindowMode::IdReorder and opens the table browser. False when the list could not be made.
bool openIdReorder(Session& session, Dialogs& dialogs);

// `updateLedgerIds`: row k of `grid` is ledger position k, its column 4 the new id. Every id must
// read wholly as a number (fractions allowed); otherwise, or when the list no longer matches the
// ledger, a message names the problem and nothing changes. The ids are written in one step; then
// the ledger is sorted by 用户地址 and id into "id.kvr", the administrator's password copy `hd`
// is moved to the new first record, and the sorted pair replaces the ledger crash-safely. The
// village-tree cache "sxk" is deleted (it refers to positions). The ledger is open and current
// afterwards, also when something failed. True when the ledger was reordered
// ("数据库已按用户ID排序完毕" shown).
bool updateLedgerIds(Session& session, Dialogs& dialogs, const SheetSource& grid);

} // namespace vt
