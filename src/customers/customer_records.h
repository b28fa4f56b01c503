#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "store/ledger_record.h"
#include "store/program_files.h"

#include <QString>
#include <optional>

namespace vt {

struct Session;

// The sixteen boxes of the customer window, as typed, by their captions.
struct CustomerBoxes {
    QString name;             // 用户名称
    QString address;          // 用户地址
    QString number;           // 用户编号
    QString previousReading;  // 上期止码 ("当前止码" when adding)
    QString readingDate;      // 抄表日期
    QString residentialShare; // 民用占比, percent
    QString monthlyMinimum;   // 月最低消费
    QString previousArrears;  // 上期欠费
    QString residentialPrice; // 民用气价
    QString commercialPrice;  // 商用气价
    QString reader;           // 抄表人员
    QString remark;           // 其他备注
    QString monthlyGasLoss;   // 月气损
    QString newReading;       // 本期止码
    QString recordDate;       // 抄录日期
    QString currentBalance;   // 当前欠费
};

// What the customer window does after an action button.
struct CustomerOutcome {
    bool changed = false; // the ledger was changed
    QString reminderText; // the reminder label's new text; empty = leave it
    QString caption;      // the window's new caption; empty = leave it
    bool removeCloseBox = false;
    bool showNavigation = false;  // show "上一户" and "下一户"
    bool clearAddedBoxes = false; // empty 用户名称, 当前止码, 上期欠费 and 其他备注
    bool clearAllBoxes = false;
    bool focusName = false;
    // A box whose text was refused: it gets the focus back. nullptr = none.
    QString CustomerBoxes::*focusBox = nullptr;
    // A village group added on the way (the main window's tree gets an item for it).
    std::optional<QString> addedVillage;
};

// "确认添加": the checks in order, then the new record at the end of the ledger, or, when
// `before` is given, at the place of ledger record `before` (a new ledger built whole and swapped
// in); a handle that stands on no customer (standOn) adds at the end, as when none is chosen.
CustomerOutcome addCustomer(Session& session, const CustomerBoxes& boxes,
                            const std::optional<LedgerRecord>& before, Dialogs& dialogs,
                            const Clock& clock);
// "确认修改" on ledger record `record`; a handle that stands on no customer (standOn) is a
// modification that did not succeed, and nothing is written.
CustomerOutcome modifyCustomer(Session& session, const LedgerRecord& record,
                               const CustomerBoxes& boxes, Dialogs& dialogs, const Clock& clock);
// "确认删除" on ledger record `record`: asks, deletes and packs; nothing, without a word, when the
// handle stands on no customer.
CustomerOutcome deleteCustomer(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                               const Clock& clock);

// "查    找": the customers whose field contains the one filled box, into the list "qd.kvr".
// False when nothing was searched ("一次只能查一项" was shown, or every box was empty and the
// list keeps its previous content). The window then shows the list.
bool searchCustomers(Session& session, const CustomerBoxes& boxes, Dialogs& dialogs);

// --- village groups of "pz.ini" ---
// True when the address contains the name of some village group.
bool findVillageGroup(const QString& programFolder, const QString& address);
// "设置村组": asks for a name and stores the group; the name when one was stored and told.
std::optional<QString> addVillageGroup(Session& session, Dialogs& dialogs);
// "注销村名" on a tree item that is a village without customers: removes every group of that
// name. True when a group was removed (the window then removes the item and saves the tree).
bool removeVillageGroup(Session& session, const QString& villageName);

} // namespace vt
