#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "store/ledger_record.h"
#include "store/record_table.h"

#include <QString>

namespace vt {

struct Session;

// How a batch operation ended. Its messages have been shown through the Dialogs either way.
enum class BatchResult {
    Unchanged, // cancelled, answered No or refused: nothing was changed
    Done,      // the change is in the ledger
    Failed,    // the change could not be made (or was stopped): the ledger is as it was
};

// Prices above this many yuan per cubic metre are typing errors.
inline constexpr double kHighestPrice = 1000;

// 价格调整: every 生价 and 营价 equal to the old price becomes the new price. Writes the safety
// archive first; all records change in one step. Ends on the main window's return position.
BatchResult adjustPrices(Session& session, Dialogs& dialogs, const Clock& clock,
                         const ProgressCallback& progress = {});

// 管户变更: every 管户员 equal to the old name becomes the new name. Safety archive first, one
// step; ends on the return position.
BatchResult changeAccountManager(Session& session, Dialogs& dialogs, const Clock& clock,
                                 const ProgressCallback& progress = {});

// 新年结转: 本年已交, 照度, 营度 and 累交滞纳金 of every record become 0 (safety archive first, one
// step), then the year's log goes to "旧日志.txt" and a new log starts. The window hides itself
// around the call. The ledger's current record stays.
BatchResult newYearCarryOver(Session& session, Dialogs& dialogs, const Clock& clock,
                             const ProgressCallback& progress = {});

// The ledger changes of the three whole-ledger batches, on the engine's current table (the
// ledger), inside the caller's step, without questions or archive: the number of values changed
// (a customer whose two prices both change counts twice), -1 when nothing was changed.
int adjustPriceFields(TableEngine& engine, double from, double to,
                      const ProgressCallback& progress = {});
int replaceAccountManager(TableEngine& engine, const QString& from, const QString& to,
                          const ProgressCallback& progress = {});
int clearYearTotals(TableEngine& engine, const ProgressCallback& progress = {});

// 更换新表 on ledger record `record`: the readings start again from 0 on today's date, and the
// reading record notes the new meter; one step. Unchanged, without a word, when the handle stands
// on no customer (standOn). The ledger is current at the record's number afterwards.
BatchResult replaceMeter(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                         const Clock& clock);

// 取消抄表 on ledger record `record`: the record gets back every field of its reading undo copy,
// in place and in one step; Unchanged, without a word, when the handle stands on no customer
// (standOn). Ends with the ledger current at the record's number; the window then computes the
// late fee and shows the fee preview.
BatchResult cancelReading(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                          const Clock& clock);

} // namespace vt
