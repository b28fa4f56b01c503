#pragma once

#include "sheet/sheet_source.h"

#include <QList>
#include <QString>
#include <functional>

namespace vt {

// How a walk of pipeRows ended.
enum class PipeEnd { Done, Stopped, Failed };

// Reads rows fromRow..toRow of `texts` on the calling thread and hands them, in order, to
// `consume` on a thread of its own, a batch of rows at a time through a bounded queue, so that
// reading the list and writing the file overlap. `afterRead` runs on the calling thread after each
// row is read (progress); false stops the walk (Stopped). `consume` returning false, or a row
// that cannot be read, ends it as Failed. Either way the consuming thread has finished with the
// rows handed to it before this returns, so the caller may use what `consume` wrote to.
PipeEnd pipeRows(const SheetSource& texts, int fromRow, int toRow,
                 const std::function<bool(int row, const QList<QString>& texts)>& consume,
                 const std::function<bool(int row)>& afterRead);

} // namespace vt
