#pragma once

namespace vt {

// Every command of the main window. A command has one id however many places show it: the menu
// item, the toolbar button and the tree's right-click menu item of one command are views of the
// same id, run the same handler and are enabled by the same rule (main_preparation.h). Where
// each is shown, with its captions and rules, is in the command table (command_table.h).
enum class CommandId {
    // 程序运行
    Refresh,      // 刷新显示, toolbar 0
    ViewBackup,   // 查阅数据
    RestoreData,  // 恢复数据
    CloseProgram, // 关闭程序, toolbar 14
    // 写入资料
    SetVillageGroup,      // 设置村组
    AddCustomer,          // 添加用户, toolbar 2
    ModifyCustomer,       // 资料修改; tree menu 修改资料
    DeleteCustomer,       // 删除用户
    AdjustPrices,         // 价格调整
    ChangeAccountManager, // 管户变更
    MonthReading,         // 本月抄表, toolbar 4, tree menu
    // 用户交费
    Payment,      // 交纳气费, toolbar 6, tree menu
    DailySummary, // 本日小结
    PrintReceipt, // 打印票据 (the batch settlement with its receipts)
    ReceiptCopy,  // 补打票据, tree menu
    // 资料打印
    CustomerInfoList, // 列出清单 > 用户信息
    FullList,         // 列出清单 > 全部清单, toolbar 10
    ArrearsList,      // 列出清单 > 欠费清单
    AddressList,      // 列出清单 > 地址排列
    NoticeOne,        // 催收通知 > 一户
    NoticeMany,       // 催收通知 > 多户
    PrintSetup,       // 打印设置
    PrintStart,       // 打印开始, toolbar 8 ("打印")
    // 其他功能
    FindCustomer,          // 项目查找
    PaymentRecordCustomer, // 交费记录 > 本户
    PaymentRecordDay,      // 交费记录 > 本日
    PaymentRecordMonth,    // 交费记录 > 本月
    PaymentRecordAll,      // 交费记录 > 全部
    ReadingRecord,         // 抄表记录
    UsageChart,            // 用气图表, tree menu
    GeneralLedger,         // 查看总帐
    NewYearCarryOver,      // 新年结转
    DriveBackup,           // 资料备份 > U 盘备份
    TemporaryBackup,       // 资料备份 > 临时备份, toolbar 12
    // 关于软件
    UserGuide, // 软件说明
    About,     // 软件作者
    // only in the tree's right-click menu
    ModifyId,       // 修改 ID
    InsertCustomer, // 插入用户
    CancelPayment,  // 取消交费
    CancelReading,  // 取消抄表
    ReplaceMeter,   // 更换新表
    VillageSummary, // 本村汇总
    RemoveVillage,  // 注销村名
};

// The number of command ids; the ids run from 0 to kCommandCount - 1.
inline constexpr int kCommandCount = int(CommandId::RemoveVillage) + 1;

// Where a command was chosen: the window's menu or toolbar (one action), or the tree's
// right-click menu where that shows the command apart. A command may do a step of its own when
// chosen in the tree menu (交纳气费 there first makes the tree's customer the return position).
enum class CommandPlace { Menu, TreeMenu };

} // namespace vt
