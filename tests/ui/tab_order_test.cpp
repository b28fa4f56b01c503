// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/fixed_clock.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/program_windows.h"
#include "support/scripted_dialogs.h"
#include "ui/customer_window.h"
#include "ui/file_name_box.h"
#include "ui/login_window.h"
#include "ui/main_window.h"
#include "ui/payment_window.h"
#include "ui/print_preview_window.h"
#include "ui/usage_chart_window.h"
#endif

#include <QAction>
#include <QMenuBar>
#include <QPrinter>
#include <QtTest>
#include <memory>

using namespace vt;

namespace {

// A ledger of three customers, open at the middle one, so that 上一户 and 下一户 both show.
struct Office : test::ProgramRun {
    Office() {
        openNewLedger();
        for (const char* name : {"张三", "李四", "王五"})
            must(session.engine.append({{ledger::用户名称, QString::fromUtf8(name)},
                                        {ledger::用户地址, QStringLiteral("东村1号")}}));
        session.engine.goTo(2);
    }
    // The printer of a window that prints on one of its own owner's.
    QPrinter printer;
};

// The window of that name in the given customer window mode, over the main window where it has
// an owner ("customer calendar" is the customer window, "login password change" the login).
std::unique_ptr<QWidget> makeWindow(const QString& name, WindowMode mode, Office& o,
                                    MainWindow* main) {
    const QString kind = name.startsWith(QLatin1String("customer")) ? QStringLiteral("customer")
                         : name.startsWith(QLatin1String("login"))  ? QStringLiteral("login")
                                                                    : name;
    return test::makeProgramWindow(kind, o, o.printer, main, mode, QStringLiteral("李四"));
}

// The shown control of `window` that Tab can reach and that bears the accessible name `name` (a
// label may bear its box's name).
QWidget* shownControl(QWidget& window, const QString& name) {
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->accessibleName() == name && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

// The accessible name of the control that has the focus; a widget that stands in for its control
// (the calendar's day table) by its control's.
QString controlName(const QWidget* focused) {
    for (const QWidget* w = focused; w; w = w->parentWidget()) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        if (w->parentWidget() && w->parentWidget()->focusProxy() != w)
            break;
    }
    return focused ? QStringLiteral("(unnamed %1)")
                         .arg(QString::fromLatin1(focused->metaObject()->className()))
                   : QStringLiteral("(none)");
}

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list)
        out << QString::fromUtf8(n);
    return out;
}

} // namespace

class TabOrderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tab walks the shown, enabled controls as the window reads: top to bottom, left to right
    // within a row, a group's controls before the next group; after the last it starts again.
    void tabFollowsTheLayout_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("order");
        const int none = int(WindowMode::None);

        // 基本资料 in rows of two, then 抄表资料, the page buttons and the two buttons below.
        QTest::newRow("customer add")
            << "customer" << int(WindowMode::Add)
            << names({"用户名称", "民用占比", "用户地址", "月最低消费", "用户编号", "上期欠费",
                      "当前止码", "民用气价", "抄表日期", "商用气价", "抄表人员", "月气损",
                      "其他备注", "确认添加", "回主窗口"});
        QTest::newRow("customer insert")
            << "customer" << int(WindowMode::Insert)
            << names({"用户名称", "民用占比", "用户地址", "月最低消费", "用户编号", "上期欠费",
                      "当前止码", "民用气价", "抄表日期", "商用气价", "抄表人员", "月气损",
                      "其他备注", "确认添加", "回主窗口"});
        // The two readings are not to be changed here.
        QTest::newRow("customer modify")
            << "customer" << int(WindowMode::Modify)
            << names({"用户名称", "民用占比", "用户地址", "月最低消费", "用户编号", "上期欠费",
                      "民用气价", "抄表日期", "商用气价", "抄表人员", "月气损", "其他备注",
                      "当前欠费", "抄录日期", "上一户", "下一户", "确认修改", "回主窗口"});
        QTest::newRow("customer delete")
            << "customer" << int(WindowMode::Delete)
            << names({"用户名称", "民用占比", "用户地址", "月最低消费", "用户编号",
                      "上期欠费", "上期止码", "民用气价", "抄表日期",   "商用气价",
                      "抄表人员", "月气损",   "其他备注", "当前欠费",   "本期止码",
                      "抄录日期", "上一户",   "下一户",   "确认删除",   "回主窗口"});
        QTest::newRow("customer search")
            << "customer" << int(WindowMode::Search)
            << names({"用户名称", "民用占比", "用户地址", "月最低消费", "用户编号", "上期欠费",
                      "上期止码", "民用气价", "抄表日期", "商用气价", "抄表人员", "月气损",
                      "其他备注", "当前欠费", "本期止码", "抄录日期", "查    找", "回主窗口"});
        QTest::newRow("customer reading")
            << "customer" << int(WindowMode::Reading)
            << names({"用户名称", "民用占比", "用户地址", "月最低消费", "用户编号",
                      "上期欠费", "上期止码", "民用气价", "上次抄表",   "商用气价",
                      "抄表人员", "月气损",   "其他备注", "当前欠费",   "本期止码",
                      "抄录日期", "上一户",   "下一户",   "确  定",     "回主窗口"});

        // The calendar 抄录日期 opens lies over the reminder, beside the reading boxes.
        QTest::newRow("customer reading, calendar shown")
            << "customer calendar" << int(WindowMode::Reading)
            << names({"用户名称", "民用占比", "用户地址", "月最低消费", "用户编号", "上期欠费",
                      "上期止码", "民用气价", "上次抄表", "商用气价",   "抄表人员", "月气损",
                      "其他备注", "当前欠费", "本期止码", "抄录日期",   "日历",     "上一户",
                      "下一户",   "确  定",   "回主窗口"});

        QTest::newRow("payment") << "payment" << none << names({"实收气费", "实收现金", "确  定"});
        QTest::newRow("login") << "login" << none << names({"密码"});
        QTest::newRow("login password change")
            << "login password change" << none << names({"旧密码", "密码", "新密码确认"});
        QTest::newRow("file name")
            << "file name" << none << names({"文件名", "浏览…", "确定", "取消"});
        // The chart is no stop: only its buttons are.
        QTest::newRow("usage chart")
            << "usage chart" << none << names({"打印", "存为图片", "返回"});
        // The row of controls, then the pages under it.
        QTest::newRow("print preview")
            << "print preview" << none
            << names({"打 印", "打印预览", "＋放大", "－缩小", "标题字体", "选择标题字体",
                      "标题字尺寸", "页号位置", "退 出", "打印表格"});
    }
    void tabFollowsTheLayout() {
        QFETCH(QString, window);
        QFETCH(int, mode);
        QFETCH(QStringList, order);
        Office o;
        if (WindowMode(mode) == WindowMode::Insert)
            o.session.insertionVillage = QStringLiteral("东村");
        MainWindow main(o.session, o.dialogs, o.clock);
        const bool login = window.startsWith(QLatin1String("login"));
        std::unique_ptr<QWidget> w =
            makeWindow(window, WindowMode(mode), o, login ? nullptr : &main);
        QVERIFY(w);
        if (!login)
            main.show();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        if (window == QLatin1String("customer calendar")) {
            auto* customer = static_cast<CustomerWindow*>(w.get());
            QTest::mouseClick(customer->box(CustomerWindow::RecordDateBox), Qt::LeftButton);
            QVERIFY(customer->calendar()->isVisible());
        }
        if (window == QLatin1String("login password change")) {
            // 设置 > 管理员密码 shows all three password boxes.
            for (QAction* a : w->findChildren<QAction*>())
                if (a->text() == QStringLiteral("管理员密码"))
                    a->trigger();
        }

        QWidget* first = shownControl(*w, order.first());
        QVERIFY2(first, qPrintable(order.first()));
        first->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), first);
        // Round the window once with Tab, back at the first control, and once more the other
        // way with Shift+Tab.
        const auto walk = [](Qt::Key key, Qt::KeyboardModifiers modifiers, qsizetype steps) {
            QStringList visited{controlName(QApplication::focusWidget())};
            for (qsizetype i = 0; i < steps; ++i) {
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                visited << controlName(QApplication::focusWidget());
            }
            return visited;
        };
        const auto same = [](const QStringList& visited, const QStringList& expected) {
            if (visited == expected)
                return true;
            qWarning("visited  %s\nexpected %s", qPrintable(visited.join(QLatin1Char('|'))),
                     qPrintable(expected.join(QLatin1Char('|'))));
            return false;
        };
        const QStringList forward = order + QStringList{order.first()};
        QVERIFY(same(walk(Qt::Key_Tab, Qt::NoModifier, order.size()), forward));
        const QStringList backward(forward.rbegin(), forward.rend());
        QVERIFY(same(walk(Qt::Key_Backtab, Qt::ShiftModifier, order.size()), backward));
    }
};

QTEST_MAIN(TabOrderTest)
#include "tab_order_test.moc"
