/*
 * Holds the constant table that says where a command of the main window is shown and by which
 * rules it is enabled, and answers lookups on it. The rows are built at compile time, and a
 * compile-time check ties their order to CommandId, so a lookup by id is plain indexing. The menu
 * titles come from a second table, joined to the rows by caption text: the first part of a row's
 * path must be spelled like a top menu's caption. Nothing here changes at run time.
 */
#include "app/command_table.h"

namespace vt {

namespace {

using enum CommandId;
// Shorthands for the rows below. A row that names neither falls back to the defaults in
// CommandRow, all roles and read-only, so a new command that writes data must say so itself or it
// stays enabled while a backup is viewed.
constexpr auto Admin = RoleRule::AdministratorOnly;
constexpr auto Changes = DataRule::ChangesData;

// clang-format off
constexpr std::array<CommandRow, kCommandCount> kTable{{
    // 程序运行
    {.id = Refresh, .menu = {{u"程序运行", u"刷新显示"}},
     .toolbar = {0, u"刷新显示", ToolbarIcon::Refresh}},
    {.id = ViewBackup, .menu = {{u"程序运行", u"查阅数据"}}},
    {.id = RestoreData, .menu = {{u"程序运行", u"恢复数据"}}, .role = Admin},
    {.id = CloseProgram, .menu = {{u"程序运行", u"关闭程序"}, true},
     .toolbar = {14, u"关闭程序", ToolbarIcon::Close}},
    // 写入资料
    {.id = SetVillageGroup, .menu = {{u"写入资料", u"设置村组"}}, .role = Admin, .data = Changes},
    {.id = AddCustomer, .menu = {{u"写入资料", u"添加用户"}, true},
     .toolbar = {2, u"添加用户", ToolbarIcon::AddCustomer}, .role = Admin, .data = Changes},
    {.id = ModifyCustomer, .menu = {{u"写入资料", u"资料修改"}},
     .treeMenu = {2, u"修改资料", true, true}, .role = Admin, .data = Changes},
    {.id = DeleteCustomer, .menu = {{u"写入资料", u"删除用户"}}, .role = Admin, .data = Changes},
    {.id = AdjustPrices, .menu = {{u"写入资料", u"价格调整"}, true}, .role = Admin,
     .data = Changes},
    {.id = ChangeAccountManager, .menu = {{u"写入资料", u"管户变更"}}, .role = Admin,
     .data = Changes},
    {.id = MonthReading, .menu = {{u"写入资料", u"本月抄表"}, true},
     .toolbar = {4, u"本月抄表", ToolbarIcon::MonthReading}, .treeMenu = {1, u"本月抄表"},
     .role = Admin, .data = Changes},
    // 用户交费
    {.id = Payment, .menu = {{u"用户交费", u"交纳气费"}},
     .toolbar = {6, u"交纳气费", ToolbarIcon::Payment},
     .treeMenu = {0, u"交纳气费", false, true}, .data = Changes},
    {.id = DailySummary, .menu = {{u"用户交费", u"本日小结"}}, .data = Changes},
    // The batch settlement with its receipts.
    {.id = PrintReceipt, .menu = {{u"用户交费", u"打印票据"}, true}, .data = Changes},
    // A copy of the customer's last receipt; it writes its log line, so not over a viewed backup.
    {.id = ReceiptCopy, .menu = {{u"用户交费", u"补打票据"}}, .treeMenu = {6, u"补打票据"},
     .data = Changes},
    // 资料打印
    {.id = CustomerInfoList, .menu = {{u"资料打印", u"列出清单", u"用户信息"}}},
    {.id = FullList, .menu = {{u"资料打印", u"列出清单", u"全部清单"}},
     .toolbar = {10, u"全部清单", ToolbarIcon::FullList}},
    {.id = ArrearsList, .menu = {{u"资料打印", u"列出清单", u"欠费清单"}}},
    {.id = AddressList, .menu = {{u"资料打印", u"列出清单", u"地址排列"}, true}},
    {.id = NoticeOne, .menu = {{u"资料打印", u"催收通知", u"一户"}}},
    {.id = NoticeMany, .menu = {{u"资料打印", u"催收通知", u"多户"}}},
    {.id = PrintSetup, .menu = {{u"资料打印", u"打印设置"}, true}},
    // The print button prints what the menu's 打印开始 prints.
    {.id = PrintStart, .menu = {{u"资料打印", u"打印开始"}},
     .toolbar = {8, u"打印", ToolbarIcon::Print}},
    // 其他功能
    {.id = FindCustomer, .menu = {{u"其他功能", u"项目查找"}}},
    {.id = PaymentRecordCustomer, .menu = {{u"其他功能", u"交费记录", u"本户"}, true}},
    {.id = PaymentRecordDay, .menu = {{u"其他功能", u"交费记录", u"本日"}, true}},
    {.id = PaymentRecordMonth, .menu = {{u"其他功能", u"交费记录", u"本月"}}},
    {.id = PaymentRecordAll, .menu = {{u"其他功能", u"交费记录", u"全部"}, true}},
    {.id = ReadingRecord, .menu = {{u"其他功能", u"抄表记录"}}},
    {.id = UsageChart, .menu = {{u"其他功能", u"用气图表"}}, .treeMenu = {11, u"用气图表", true}},
    {.id = GeneralLedger, .menu = {{u"其他功能", u"查看总帐"}, true}},
    {.id = NewYearCarryOver, .menu = {{u"其他功能", u"新年结转"}}, .role = Admin,
     .data = Changes},
    {.id = DriveBackup, .menu = {{u"其他功能", u"资料备份", u"U 盘备份"}, true}},
    {.id = TemporaryBackup, .menu = {{u"其他功能", u"资料备份", u"临时备份"}},
     .toolbar = {12, u"临时备份", ToolbarIcon::TemporaryBackup}, .data = Changes},
    // 关于软件
    {.id = UserGuide, .menu = {{u"关于软件", u"软件说明"}}},
    {.id = About, .menu = {{u"关于软件", u"软件作者"}}},
    // only in the tree's right-click menu, on the customer or village clicked there
    {.id = ModifyId, .treeMenu = {3, u"修改 ID"}, .role = Admin, .data = Changes},
    {.id = InsertCustomer, .treeMenu = {4, u"插入用户"}, .role = Admin, .data = Changes},
    {.id = CancelPayment, .treeMenu = {5, u"取消交费", true}, .role = Admin, .data = Changes},
    {.id = CancelReading, .treeMenu = {7, u"取消抄表"}, .role = Admin, .data = Changes},
    {.id = ReplaceMeter, .treeMenu = {8, u"更换新表"}, .role = Admin, .data = Changes},
    {.id = VillageSummary, .treeMenu = {9, u"本村汇总", true}},
    // It would write the current village groups, also while a backup is viewed.
    {.id = RemoveVillage, .treeMenu = {10, u"注销村名"}, .data = Changes},
}};
// clang-format on

constexpr std::array<TopMenu, 6> kTopMenus{{
    {u"程序运行", u'R'},
    {u"写入资料", u'W'},
    {u"用户交费", u'P'},
    {u"资料打印", u'D'},
    {u"其他功能", u'O'},
    {u"关于软件", u'A'},
}};

// commandRow indexes the table by id.
constexpr bool rowsInIdOrder() {
    // Rows left out at the end are caught too: the array fills them with id 0, which is Refresh
    // and matches only index 0.
    for (int i = 0; i < kCommandCount; ++i)
        if (kTable[size_t(i)].id != CommandId(i))
            return false;
    return true;
}
// Evaluated by the compiler, so a row inserted in the wrong place stops the build instead of
// making commandRow() return another command's row.
static_assert(rowsInIdOrder(), "the command table's rows must run in the order of CommandId");

} // namespace

// Searches the path from its end, because shorter paths leave the last places empty: {"程序运行",
// "刷新显示", ""} gives "刷新显示", while a path of three parts gives its third.
QStringView CommandRow::menuCaption() const {
    for (auto it = menu.path.rbegin(); it != menu.path.rend(); ++it)
        if (!it->isEmpty())
            return *it;
    // Reached by rows shown only in the tree menu, such as ModifyId, whose path is empty
    // throughout.
    return {};
}

// Skips the unused places, so the list has two or three entries for a menu command and none for a
// command of the tree menu alone.
QStringList CommandRow::menuPath() const {
    QStringList path;
    for (QStringView part : menu.path)
        if (!part.isEmpty())
            path << part.toString();
    return path;
}

std::span<const TopMenu> topMenus() {
    return kTopMenus;
}

// Matches the whole caption exactly. "写入资料" becomes "写入资料(&W)"; a caption that is no top menu's,
// such as that of a submenu, comes back unchanged.
QString menuTitle(QStringView caption) {
    for (const TopMenu& menu : kTopMenus)
        if (menu.caption == caption)
            return caption.toString() + QStringLiteral("(&") + QChar(menu.letter) + u')';
    return caption.toString();
}

QString plainCaption(QStringView caption) {
    // The size test comes first because the checks after it index back from the end. In
    // "程序运行(&R)", 8 characters long, they find "(" at index 4 and "&" at 5, and the last four
    // characters go.
    QString plain = caption.toString();
    // "(&R)" at the end goes as a whole; any other "&" marks the letter after it ("&&" is one &).
    if (plain.size() >= 4 && plain.endsWith(u')') && plain[plain.size() - 4] == u'(' &&
        plain[plain.size() - 3] == u'&')
        plain.chop(4);
    // After a removal the next character moves to index i and the loop steps past it. That is what
    // keeps one "&" of a pair: "A&&B" gives "A&B".
    for (qsizetype i = 0; i < plain.size(); ++i)
        if (plain[i] == u'&')
            plain.remove(i, 1);
    return plain;
}

// The span refers to the constant table itself, so it and the references commandRow() returns stay
// valid for the whole run.
std::span<const CommandRow> commandTable() {
    return kTable;
}

// There is no range check: the id must be one of the enumerators, from 0 to kCommandCount - 1.
const CommandRow& commandRow(CommandId id) {
    return kTable[size_t(id)];
}

} // namespace vt
