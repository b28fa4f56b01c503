#pragma once

#include "platform/dialogs.h"
#include "platform/fen.h"
#include "sheet/walk_progress.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <utility>

namespace vt {

struct Session;

// The customer lists of the menu 资料打印 > 列出清单, each written into "qd.kvr" for the table
// browser. The ledger's current record stays where it was.

// Window modes of the table browser for these lists.

inline const QString kArrearsThresholdPrompt =
    QStringLiteral("请输入欲显示的欠费起点,起点以下的欠费户将不会例出");
inline const QString kArrearsThresholdTitle = QStringLiteral("欠费清单");
inline const QString kArrearsThresholdNotWhole =
    QStringLiteral("欠费起点须为整数(例如 100),清单未生成,请重新选择“欠费清单”");
inline const QString kListNotWritten =
    QStringLiteral("清单未能写入(磁盘已满或文件被占用?),请检查后重试");

// The display names the "用户信息" list gives its fields (ledger name, display name).
const QList<std::pair<QString, QString>>& customerInfoDisplayNames();

// 用户信息: every record with every field, the fields under their display names.
bool listCustomerInfo(Session& session, const WalkProgress& progress = {});
// 全部清单: every customer with balance, year payments and readings.
bool listAllCustomers(Session& session, const WalkProgress& progress = {});

enum class ArrearsListResult {
    Written,
    NotWritten, // the list table could not be written
    Refused,    // the threshold typed was no whole number; nothing was made
};
// 欠费清单: asks for the threshold (a whole number; Cancel means 0) and lists the customers
// owing more than it. A text that is not a whole number is refused with a message.
ArrearsListResult listArrears(Session& session, Dialogs& dialogs,
                              const WalkProgress& progress = {});
// The list of 欠费清单 for a threshold, without asking: balances above `threshold`.
bool listArrearsAbove(Session& session, Fen threshold, const WalkProgress& progress = {});
// 地址排列: every customer in ascending order of the address text (GB18030 order).
bool listByAddress(Session& session);

} // namespace vt
