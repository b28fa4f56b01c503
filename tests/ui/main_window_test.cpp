// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "app/commands.h"
#include "app/login.h"
#include "app/main_preparation.h"
#include "app/startup.h"
#include "backup/closing_procedure.h"
#include "platform/cipher.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/tree_cache.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "ui/colors.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#endif

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QToolButton>
#include <QtTest>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

// The role is chosen before the window is built, so a test can open the program as an operator;
// without an argument it is the administrator.
struct Run : test::ProgramRun {
    explicit Run(const QString& role = kAdministratorRole) : test::ProgramRun(role) {}
};

// A menu's items in order: separators as "-", submenus as "name>" followed by their items
// and "<".
QStringList itemsOf(const QList<QAction*>& actions) {
    // Recursion flattens a submenu into the same list: 催收通知 with its two items gives "催收通知>", 一户,
    // 多户 and "<", so one text comparison covers order, separators and nesting.
    QStringList items;
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            items << QStringLiteral("-");
        } else if (a->menu()) {
            items << a->text() + QLatin1Char('>');
            items << itemsOf(a->menu()->actions());
            items << QStringLiteral("<");
        } else {
            items << a->text();
        }
    }
    return items;
}

// Splits at each blank, so a caption with a blank of its own, such as "修改 ID", cannot go through
// here and has to be added apart.
QStringList split(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menusHoldEveryItemInOrder() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        const QList<QAction*> menus = window.menuBar()->actions();
        const QList<std::pair<const char*, const char*>> expected = {
            {"程序运行(&R)", "刷新显示 查阅数据 恢复数据 - 关闭程序"},
            {"写入资料(&W)",
             "设置村组 - 添加用户 资料修改 删除用户 - 价格调整 管户变更 - 本月抄表"},
            {"用户交费(&P)", "交纳气费 本日小结 - 打印票据 补打票据"},
            {"资料打印(&D)",
             "列出清单> 用户信息 全部清单 欠费清单 - 地址排列 < 催收通知> 一户 多户 < - "
             "打印设置 打印开始"},
            {"其他功能(&O)",
             "项目查找 - 交费记录> 本户 - 本日 本月 - 全部 < 抄表记录 用气图表 - 查看总帐 新年结转 "
             "- 资料备份> U 盘备份 临时备份 <"},
            {"关于软件(&A)", "软件说明 软件作者"},
        };
        QCOMPARE(menus.size(), expected.size());
        for (int i = 0; i < menus.size(); ++i) {
            QCOMPARE(menus[i]->text(), QString::fromUtf8(expected[i].first));
            // Compared as one text: "U 盘备份" holds a blank of its own.
            const QString items = itemsOf(menus[i]->menu()->actions()).join(QLatin1Char(' '));
            QCOMPARE(items, QString::fromUtf8(expected[i].second));
        }
        const QStringList treeItems = {
            QStringLiteral("交纳气费"), QStringLiteral("本月抄表"), QStringLiteral("-"),
            QStringLiteral("修改资料"), QStringLiteral("修改 ID"),  QStringLiteral("插入用户"),
            QStringLiteral("-"),        QStringLiteral("取消交费"), QStringLiteral("补打票据"),
            QStringLiteral("取消抄表"), QStringLiteral("更换新表"), QStringLiteral("-"),
            QStringLiteral("本村汇总"), QStringLiteral("注销村名"), QStringLiteral("-"),
            QStringLiteral("用气图表")};
        QCOMPARE(itemsOf(window.treeMenu()->actions()), treeItems);

        // The toolbar: eight buttons with separators between them; close at 14.
        const QStringList captions =
            split("刷新显示 添加用户 本月抄表 交纳气费 打印 全部清单 临时备份 关闭程序");
        for (int i = 0; i < 15; ++i) {
            if (i % 2) {
                QVERIFY(!window.toolbarButton(i));
                QVERIFY(window.toolbar()->actions()[i]->isSeparator());
            } else {
                QCOMPARE(window.toolbarButton(i)->iconText(), captions[i / 2]);
            }
        }
        QVERIFY(window.toolbarButton(MainWindow::CloseButton)->isEnabled());
        QVERIFY(window.menuCommand({QStringLiteral("程序运行"), QStringLiteral("关闭程序")})
                    ->isEnabled());
        QVERIFY(window.menuCommand({QStringLiteral("关于软件"), QStringLiteral("软件说明")})
                    ->isEnabled());

        // Every control of the window, and every toolbar button, has an accessible name.
        for (QWidget* control :
             window.centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
        for (QToolButton* button : window.toolbar()->findChildren<QToolButton*>()) {
            if (QAction* action = button->defaultAction()) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
                QVERIFY(accessible);
                QCOMPARE(accessible->text(QAccessible::Name), action->iconText());
            }
        }
    }

    // Alt and a menu's letter opens the menu; the item is named by its plain caption, and the
    // lookup by captions takes them with or without the letter.
    void altAndTheLetterOpensEachMenu_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::newRow("程序运行") << QStringLiteral("程序运行") << int(Qt::Key_R);
        QTest::newRow("写入资料") << QStringLiteral("写入资料") << int(Qt::Key_W);
        QTest::newRow("用户交费") << QStringLiteral("用户交费") << int(Qt::Key_P);
        QTest::newRow("资料打印") << QStringLiteral("资料打印") << int(Qt::Key_D);
        QTest::newRow("其他功能") << QStringLiteral("其他功能") << int(Qt::Key_O);
        QTest::newRow("关于软件") << QStringLiteral("关于软件") << int(Qt::Key_A);
    }
    void altAndTheLetterOpensEachMenu() {
        QFETCH(QString, caption);
        QFETCH(int, key);
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAction* item = window.menuCommand({caption});
        QVERIFY(item && item->menu());
        const QString letter = QKeySequence(key).toString();
        QCOMPARE(item->text(), caption + QStringLiteral("(&") + letter + u')');
        QCOMPARE(window.menuCommand({item->text()}), item);
        QCOMPARE(item->menu()->accessibleName(), caption);
        QVERIFY(!item->menu()->isVisible());

        QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(item->menu()->isVisible());
        QCOMPARE(window.menuBar()->activeAction(), item);
        QTest::keyClick(item->menu(), Qt::Key_Escape);
        QTRY_VERIFY(!item->menu()->isVisible());
    }

    // The toolbar's buttons show their commands' actions, pictures and all: the menus must keep
    // their look without the pictures.
    void toolbarPicturesLeaveTheMenusAsTheyWere() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        // findChildren searches at every depth, so submenus are measured too; the tree menu is not
        // part of the menu bar and is added by hand.
        const QList<QMenu*> menus = window.menuBar()->findChildren<QMenu*>() << window.treeMenu();
        const auto sizes = [&] {
            QList<QSize> list;
            for (QMenu* menu : menus)
                list << menu->sizeHint();
            return list;
        };
        // Measured twice: first with the pictures, then after they are taken off the actions that
        // menus and buttons share. Equal size hints show that the pictures took no room in a menu.
        const QList<QSize> withPictures = sizes();
        for (int i = 0; i <= MainWindow::CloseButton; i += 2) {
            QVERIFY(!window.toolbarButton(i)->icon().isNull());
            QVERIFY(!window.toolbarButton(i)->isIconVisibleInMenu());
            window.toolbarButton(i)->setIcon(QIcon());
        }
        QCOMPARE(sizes(), withPictures);
    }

    void everyViewNamesItsCommandAndEveryCommandHasAView() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        // `views` gathers the visible copies from three sources: the tree menu, the toolbar and
        // the leaves of the menu bar.
        QList<QAction*> views = window.treeMenu()->actions();
        for (int i = 0; i <= MainWindow::CloseButton; i += 2)
            views << window.toolbarButton(i);
        QList<QAction*> menus = window.menuBar()->actions();
        // Works through the menus as a queue: an action with a submenu is replaced by that
        // submenu's items, and only items without one count as views.
        while (!menus.isEmpty()) {
            QAction* action = menus.takeFirst();
            if (action->menu())
                menus << action->menu()->actions();
            else
                views << action;
        }
        int count = 0;
        QSet<QAction*> counted;
        for (QAction* view : views) {
            // A command's one action stands in its menu, on its button and in the tree menu.
            if (view->isSeparator() || counted.contains(view))
                continue;
            counted.insert(view);
            ++count;
            const auto id = window.commandOf(view);
            QVERIFY2(id, qPrintable(view->text()));
            QVERIFY(window.actionsFor(*id).contains(view));
        }
        int total = 0;
        for (int id = 0; id < kCommandCount; ++id) {
            QVERIFY2(!window.actionsFor(CommandId(id)).isEmpty(), qPrintable(QString::number(id)));
            total += int(window.actionsFor(CommandId(id)).size());
        }
        // Equal totals mean that no action is registered under two commands and none is registered
        // without standing in a view; either would make `total` larger than `count`.
        QCOMPARE(total, count);

        // The copies of one command, wherever they stand.
        const auto places = [&](CommandId id) {
            QList<CommandPlace> list;
            for (QAction* a : window.actionsFor(id))
                list << *window.placeOf(a);
            return list;
        };
        using P = CommandPlace;
        // The tree menu's 交纳气费 does a step of its own and its 修改资料 is captioned apart: they
        // have actions of their own. Its 本月抄表 is the menu's.
        QCOMPARE(places(CommandId::Payment), (QList<P>{P::Menu, P::TreeMenu}));
        QCOMPARE(places(CommandId::MonthReading), (QList<P>{P::Menu}));
        QVERIFY(
            window.treeMenu()->actions().contains(window.actionsFor(CommandId::MonthReading)[0]));
        QCOMPARE(places(CommandId::AddCustomer), (QList<P>{P::Menu}));
        QCOMPARE(places(CommandId::ModifyCustomer), (QList<P>{P::Menu, P::TreeMenu}));
        QCOMPARE(places(CommandId::ModifyId), (QList<P>{P::TreeMenu}));
        // Every toolbar button is its menu item's action.
        const QList<QStringList> buttonItems = {
            split("程序运行 刷新显示"),          split("写入资料 添加用户"),
            split("写入资料 本月抄表"),          split("用户交费 交纳气费"),
            split("资料打印 打印开始"),          split("资料打印 列出清单 全部清单"),
            split("其他功能 资料备份 临时备份"), split("程序运行 关闭程序")};
        // Button i stands at place 2 * i: 全部清单 is entry 5 and sits at place 10.
        for (int i = 0; i < buttonItems.size(); ++i) {
            // Tested separately because two null pointers would pass the comparison in the next
            // line.
            QVERIFY(window.toolbarButton(2 * i));
            QCOMPARE(window.toolbarButton(2 * i), window.menuCommand(buttonItems[i]));
        }
        QCOMPARE(window.commandOf(window.toolbarButton(MainWindow::PrintButton)),
                 std::optional(CommandId::PrintStart));
        QCOMPARE(window.commandOf(window.menuCommand(split("资料打印 列出清单 全部清单"))),
                 std::optional(CommandId::FullList));
        // Index 1 is the tree menu's copy, in the order shown by places() above.
        QCOMPARE(window.actionsFor(CommandId::ModifyCustomer)[1]->text(),
                 QStringLiteral("修改资料"));
    }

    void oneHandlerRunsEveryCopyAndOneStateEnablesThem() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        // The list is fetched once: changing the handler enables and disables these same actions
        // and does not replace them.
        const QList<QAction*> payment = window.actionsFor(CommandId::Payment);
        QVERIFY(window.hasCommandHandler(CommandId::Payment));
        // An empty function takes the operation away, and a command without an operation is grey
        // in both places.
        window.setCommandHandler(CommandId::Payment, {});
        for (QAction* copy : payment)
            QVERIFY(!copy->isEnabled()); // no operation

        QList<CommandPlace> runs;
        // From here the handler only notes the place it was called from, so `runs` tells both how
        // often and by which copy.
        window.setCommandHandler(CommandId::Payment, [&](CommandPlace place) { runs << place; });
        for (QAction* copy : payment) {
            // trigger() does nothing on a disabled action, so the state is settled first.
            QVERIFY(copy->isEnabled());
            copy->trigger();
        }
        QCOMPARE(runs, (QList<CommandPlace>{CommandPlace::Menu, CommandPlace::TreeMenu}));
        // Double-click on a customer, for example, runs the command directly.
        window.runCommand(CommandId::Payment, CommandPlace::TreeMenu);
        QCOMPARE(runs.size(), 3);

        // Viewing a backup: the commands that change data go grey in every place.
        window.setCommandHandler(CommandId::Refresh, [&](CommandPlace) {});
        // Both commands get an operation that does nothing, so that only the viewed backup can
        // turn one of them grey.
        window.setCommandHandler(CommandId::TemporaryBackup, [&](CommandPlace) {});
        run.session.viewedBackupName = QStringLiteral("2008年9月8日.bf");
        // viewedBackupName is plain session data, so this call refreshes the states after each
        // change to it.
        window.updateCommandStates();
        for (CommandId id : {CommandId::Payment, CommandId::TemporaryBackup}) {
            QVERIFY(!window.isCommandEnabled(id));
            for (QAction* copy : window.actionsFor(id))
                QVERIFY(!copy->isEnabled());
        }
        // runCommand honours the grey state too: the count stays at 3 although the handler is
        // still set.
        window.runCommand(CommandId::Payment, CommandPlace::Menu);
        QCOMPARE(runs.size(), 3);
        for (QAction* copy : window.actionsFor(CommandId::Refresh))
            QVERIFY(copy->isEnabled());

        run.session.viewedBackupName.clear();
        window.updateCommandStates();
        for (QAction* copy : payment)
            QVERIFY(copy->isEnabled());
        // Taking the operation away disables every copy again.
        window.setCommandHandler(CommandId::Payment, {});
        for (QAction* copy : payment)
            QVERIFY(!copy->isEnabled());
    }

    void operatorsLoseTheRestrictedCommands() {
        const QList<QStringList> restricted = {
            split("其他功能 新年结转"), split("写入资料 设置村组"), split("写入资料 添加用户"),
            split("写入资料 资料修改"), split("写入资料 删除用户"), split("程序运行 恢复数据"),
            split("写入资料 价格调整"), split("写入资料 管户变更"), split("写入资料 本月抄表"),
        };
        const QList<QStringList> open = {
            split("用户交费 交纳气费"),      split("用户交费 本日小结"),
            split("用户交费 补打票据"),      split("资料打印 列出清单 全部清单"),
            split("资料打印 催收通知 多户"), split("其他功能 资料备份 临时备份"),
            split("其他功能 交费记录 本日"), split("程序运行 查阅数据"),
            split("程序运行 刷新显示"),      split("程序运行 关闭程序"),
        };
        const QStringList restrictedInTreeMenu =
            split("本月抄表 修改资料 插入用户 取消抄表 取消交费 更换新表")
            << QStringLiteral("修改 ID");

        for (const QString& role : {kAdministratorRole, kOperatorOneRole, kOperatorTwoRole}) {
            Run run(role);
            MainWindow window(run.session, run.dialogs, run.clock);
            // Every command gets an operation, so that only the role decides.
            for (int id = 0; id < kCommandCount; ++id)
                if (!window.hasCommandHandler(CommandId(id)))
                    window.setCommandHandler(CommandId(id), [](CommandPlace) {});
            window.prepare();
            const bool operatorRole = role != kAdministratorRole;
            for (const QStringList& path : restricted) {
                QAction* command = window.menuCommand(path);
                QVERIFY2(command, qPrintable(path.join(QLatin1Char('>'))));
                QCOMPARE(command->isEnabled(), !operatorRole);
            }
            for (const QStringList& path : open) {
                QAction* command = window.menuCommand(path);
                QVERIFY2(command, qPrintable(path.join(QLatin1Char('>'))));
                QVERIFY(command->isEnabled());
            }
            for (QAction* item : window.treeMenu()->actions()) {
                if (!item->isSeparator())
                    QCOMPARE(item->isEnabled(),
                             !operatorRole || !restrictedInTreeMenu.contains(item->text()));
            }
            for (int index :
                 {int(MainWindow::AddCustomerButton), int(MainWindow::MonthReadingButton)})
                QCOMPARE(window.toolbarButton(index)->isEnabled(), !operatorRole);
            QVERIFY(window.toolbarButton(MainWindow::PaymentButton)->isEnabled());

            // The copies of a command in menu, toolbar and tree menu share one state.
            for (int id = 0; id < kCommandCount; ++id) {
                const bool allowed = roleAllows(run.session, CommandId(id));
                QCOMPARE(window.isCommandEnabled(CommandId(id)), allowed);
                for (QAction* copy : window.actionsFor(CommandId(id)))
                    QCOMPARE(copy->isEnabled(), allowed);
            }
            run.session.engine.closeAll();
        }
    }

    void preparesCaptionSizeFoldersTreeAndColours() {
        Run run;
        // Unit name and colours are set before the window exists, since its title and palettes are
        // made from them.
        run.session.unitName = QStringLiteral("东风供气站");
        run.session.backgroundColour = 16777215;
        // Colours are numbers with red in the lowest byte: 255 is pure red, 16777215 is white.
        run.session.textColour = 255;
        for (const QString& name : {QStringLiteral("东村"), QStringLiteral("西村")})
            QVERIFY(iniWrite(run.folder.file(QStringLiteral("pz.ini")), name, QStringLiteral("yy"),
                             name));
        // The window takes over from the widget it is given here and has to hide it.
        QWidget login;
        login.show();
        MainWindow window(run.session, run.dialogs, run.clock, &login);
        window.prepare();

        QCOMPARE(window.windowTitle(), QStringLiteral("东风供气站Veltrane系统"));
        QVERIFY(login.isHidden());
        QVERIFY(window.isVisible());
        const QSize screen = window.screen()->geometry().size();
        // The casts cut off the fraction: a screen 1366 wide gives 1161.1 and so a window of 1161.
        QCOMPARE(window.size(), QSize(int(screen.width() * 0.85), int(screen.height() * 0.85)));
        QCOMPARE(window.tree()->geometry(),
                 QRect(0, 50, int(screen.width() * 0.2), int(screen.height() * 0.7)));
        QCOMPARE(window.grid()->x(), window.tree()->width());
        QVERIFY(window.grid()->geometry().right() < window.width());
        // By now the program folder must hold one folder for each month, named 1 to 12.
        for (int month = 1; month <= 12; ++month)
            QVERIFY(QFileInfo(run.folder.file(QString::number(month))).isDir());
        QVERIFY(fileExists(run.folder.file(kLedgerFile)));

        QCOMPARE(window.tree()->model()->rowCount(), 2);
        QCOMPARE(window.tree()->model()->index(1, 0).data().toString(), QStringLiteral("西村"));
        const QAbstractItemModel* grid = window.grid()->model();
        QCOMPARE(grid->rowCount(), 12);
        QCOMPARE(grid->columnCount(), 7);
        // Model indexes count from 0, so (2, 1) is row 3, column 2 of the sheet, the cell that
        // searches by name; the one below it searches by number.
        QCOMPARE(grid->index(2, 1).data().toString(), QStringLiteral("小提示:本栏具有查找功能"));
        QCOMPARE(grid->index(3, 1).data().toString(), QStringLiteral("本栏有查找功能"));
        QCOMPARE(grid->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
                 colorFromBgr(255));

        // The contrast colour on a white background is dark grey.
        QCOMPARE(window.remarksLabel()->palette().color(QPalette::WindowText),
                 colorFromBgr(6316128));
        QCOMPARE(window.grid()->palette().color(QPalette::Base), colorFromBgr(16777215));
        QCOMPARE(window.owingButton()->isHidden(), true);
        QCOMPARE(window.nextPageButton()->isHidden(), true);

        // The tree's content round-trips through the cache format.
        const auto content = window.treeContent();
        QVERIFY(content);
        const auto items = deserializeTree(*content);
        QVERIFY(items);
        QCOMPARE(items->size(), 2);
        QCOMPARE(items->at(0).text, QStringLiteral("东村"));
        // A village carries -1 because it has no ledger record; a customer's item carries its
        // record number.
        QCOMPARE(items->at(0).value, -1);
        QVERIFY(run.dialogs.calls().isEmpty()); // no customers: no reminders
    }

    // The late-fee explanation lies over the grid where the fee preview's rows end: neither is
    // drawn over the other, with one term or all seven, and the explanation fits its label.
    void lateFeeExplanationStaysClearOfThePreview_data() {
        QTest::addColumn<int>("terms");
        QTest::newRow("carried arrears") << 1;
        QTest::newRow("all seven terms") << 7;
    }
    void lateFeeExplanationStaysClearOfThePreview() {
        QFETCH(int, terms);
        Run run;
        run.clock.set(QDateTime(QDate(2008, 12, 14), QTime(10, 0)));
        QVERIFY(iniWrite(run.folder.file(QStringLiteral("pz.ini")), QStringLiteral("东村"),
                         QStringLiteral("yy"), QStringLiteral("东村")));
        // 20 yuan carried since 14 November: 20 X 0.01 X 30 = 6; every charge long overdue.
        FieldValues values{{ledger::用户名称, QStringLiteral("张三")},
                           {ledger::用户地址, QStringLiteral("东村1号")},
                           {ledger::上欠, 20.0},
                           {ledger::用户欠费, 20.0},
                           {ledger::上次交费日, QDateTime(QDate(2008, 11, 14), QTime())},
                           {ledger::气损, 5},
                           {ledger::月气损, 5.0f}};
        if (terms == 7) {
            const ledger::Field charges[] = {ledger::本费计,   ledger::上一气费, ledger::上二气费,
                                             ledger::上三气费, ledger::上四气费, ledger::上五气费};
            const ledger::Field deadlines[] = {ledger::最后交款日,   ledger::最后交款日一,
                                               ledger::最后交款日二, ledger::最后交款日三,
                                               ledger::最后交款日四, ledger::最后交款日五};
            for (int i = 0; i < 6; ++i) {
                values.append({charges[i], 1234.56});
                values.append({deadlines[i], QStringLiteral("2007年%1月15日").arg(12 - i)});
            }
        }
        test::LedgerBuilder(run.folder.path()).customer(values);
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.selectCustomer(1);

        QLabel* label = window.lateFeeLabel();
        QCOMPARE(label->text().count(QStringLiteral("滞纳金")), terms);
        QCOMPARE(label->geometry(), MainWindow::lateFeeRect);
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        // The rows end where the explanation begins, also when the grid grows taller.
        for (const int height : {window.grid()->height(), 900}) {
            GridView* grid = window.grid();
            grid->resize(grid->width(), height);
            const int lastRowEnd = grid->rowViewportPosition(11) + grid->rowHeight(11);
            const QPoint end =
                grid->viewport()->mapTo(label->parentWidget(), QPoint(0, lastRowEnd));
            QVERIFY2(end.y() <= label->y(), qPrintable(QString::number(end.y())));
            QVERIFY(grid->rowHeight(8) > 0);
        }
    }

    void villageTreeHoldsAHundredThousandCustomers() {
        // 50 villages of 2,000 customers each; customer 7 also stands under the last village.
        QList<TreeCacheItem> villages;
        // Records are numbered on across the villages: village v holds v * 2000 + 1 to (v + 1) *
        // 2000, so village 1 starts at 2001 and the last record is 100,000.
        int record = 0;
        for (int v = 0; v < 50; ++v) {
            TreeCacheItem village{QStringLiteral("村%1").arg(v), 0, 1, -1, {}};
            village.children.reserve(2000);
            for (int c = 0; c < 2000; ++c) {
                ++record;
                village.children << TreeCacheItem{
                    QStringLiteral("用户%1").arg(record), 2, 3, record, {}};
            }
            villages << village;
        }
        // Two items now share the value 7; the selection must settle on the first and, once that
        // village is removed, find the other.
        villages.last().children << TreeCacheItem{QStringLiteral("用户7"), 2, 3, 7, {}};

        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.setTreeItems(villages);
        QVERIFY(window.treeItems() == villages);
        const auto content = window.treeContent();
        QVERIFY(content);
        QVERIFY(deserializeTree(*content) == std::optional(villages));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.tree());
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("村组"));
        // With equal row heights the view need not measure each row, which matters for a tree of
        // this size.
        QVERIFY(window.tree()->uniformRowHeights());

        QSignalSpy chosen(&window, &MainWindow::treeItemChosen);
        QSignalSpy activated(&window, &MainWindow::treeItemActivated);
        QSignalSpy context(&window, &MainWindow::treeContextRequested);

        // The program's selection: the first of the customer's two items, no user steps.
        QVERIFY(window.selectTreeValue(7));
        QCOMPARE(window.selectedTreeValue(), 7);
        QCOMPARE(window.tree()->currentIndex().parent().row(), 0);
        // Record 99,999 lies in village (99,999 - 1) / 2000 = 49.
        QVERIFY(window.selectTreeValue(99'999));
        QCOMPARE(window.tree()->currentIndex().parent().row(), 49);
        // No item has this value: the call returns false and clears the selection, which then
        // reads as 0.
        QVERIFY(!window.selectTreeValue(100'001));
        QCOMPARE(window.selectedTreeValue(), 0);
        QVERIFY(chosen.isEmpty());

        // The user's clicks and keys.
        window.resize(800, 600);
        window.show();
        // visualRect and the clicks below need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.tree()->setGeometry(0, 50, 300, 500);
        // Selecting opened the villages of 7 and 99,999; back to the top of a closed tree.
        window.tree()->collapseAll();
        window.tree()->scrollToTop();
        QAbstractItemModel* model = window.tree()->model();
        // visualRect is in viewport coordinates, and the viewport is the widget that takes the
        // mouse events, so the click goes there and not to the tree.
        const auto click = [&](const QModelIndex& index, Qt::MouseButton button) {
            const QPoint at = window.tree()->visualRect(index).center();
            QTest::mouseClick(window.tree()->viewport(), button, {}, at);
        };
        click(model->index(1, 0), Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.last().at(0).toInt(), -1);
        QVERIFY(window.tree()->isExpanded(model->index(1, 0))); // a chosen village opens
        // From the opened village the key goes to its first customer, record 1 * 2000 + 1.
        QTest::keyClick(window.tree(), Qt::Key_Down);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.last().at(0).toInt(), 2001);

        const QModelIndex third = model->index(2, 0, model->index(1, 0));
        const QPoint at = window.tree()->visualRect(third).center();
        // A double-click reaches a widget as a press, a release and then a double-click event, so
        // a plain click comes first and the event is sent by hand.
        QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at,
                                window.tree()->viewport()->mapToGlobal(at), Qt::LeftButton,
                                Qt::LeftButton, {});
        QApplication::sendEvent(window.tree()->viewport(), &doubleClick);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.last().at(0).toInt(), 2003);

        // A right click selects the clicked customer for the menu, without the user's steps.
        const int before = int(chosen.size());
        const QModelIndex fifth = model->index(4, 0, model->index(1, 0));
        click(fifth, Qt::RightButton);
        QCOMPARE(chosen.size(), before);
        QCOMPARE(context.size(), 1);
        QCOMPARE(context.last().at(0).toInt(), 2005);
        QCOMPARE(window.selectedTreeValue(), 2005);
        // The menu may open later than the click returns, so the check repeats until it is up.
        QTRY_VERIFY(window.treeMenu()->isVisible());
        window.treeMenu()->hide();

        // Villages come and go.
        QCOMPARE(window.addVillageItem(QStringLiteral("新村")).row(), 50);
        QCOMPARE(model->rowCount(), 51);
        QCOMPARE(window.treeItems().last(), (TreeCacheItem{QStringLiteral("新村"), 0, 1, -1, {}}));
        // Removing row 0 moves the rest up by one: 村1 is now first and 新村, added at 50, stands at
        // 49.
        QVERIFY(window.removeTreeItem(model->index(0, 0)));
        QVERIFY(!window.removeTreeItem(QModelIndex()));
        QCOMPARE(model->rowCount(), 50);
        QCOMPARE(model->index(49, 0).data().toString(), QStringLiteral("新村"));
        QVERIFY(window.selectTreeValue(7)); // now only under the last village of the 50
        QCOMPARE(window.tree()->currentIndex().parent().data().toString(), QStringLiteral("村49"));
        QCOMPARE(window.selectedTreeValue(), 7);
        QCOMPARE(window.tree()->model()->index(0, 0).data().toString(), QStringLiteral("村1"));
        QCOMPARE(chosen.size(), before);
    }

    void treeMenuCommandWorksOnTheRightClickedItem() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.setTreeItems({TreeCacheItem{QStringLiteral("东村"),
                                           0,
                                           1,
                                           -1,
                                           {TreeCacheItem{QStringLiteral("张三"), 2, 3, 1, {}},
                                            TreeCacheItem{QStringLiteral("李四"), 2, 3, 2, {}}}}});
        // Both start with values that differ from the expected ones, so a handler that did not run
        // fails the checks.
        int paidFor = 0;
        CommandPlace from = CommandPlace::Menu;
        // Reads the selection while the command runs: the right click must already have moved it
        // to the clicked customer.
        window.setCommandHandler(CommandId::Payment, [&](CommandPlace place) {
            paidFor = window.selectedTreeValue();
            from = place;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A row inside a closed village has no rectangle to click on.
        window.tree()->expandAll();
        const QModelIndex second =
            window.tree()->model()->index(1, 0, window.tree()->model()->index(0, 0));
        QTest::mouseClick(window.tree()->viewport(), Qt::RightButton, {},
                          window.tree()->visualRect(second).center());
        QTRY_VERIFY(window.treeMenu()->isVisible());
        // The tree menu's first item is 交纳气费, the command whose handler was set above.
        window.treeMenu()->actions().first()->trigger();
        window.treeMenu()->hide();
        QCOMPARE(paidFor, 2);
        QCOMPARE(from, CommandPlace::TreeMenu);
    }

    void opensWhereItWasMovedTo() {
        Run run;
        {
            MainWindow window(run.session, run.dialogs, run.clock);
            window.prepare();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.move(40, 30);
            // The position is saved after the move has been delivered, so the first check waits
            // for it.
            QTRY_COMPARE(mainWindowPosition(run.folder.path()).left, 40);
            QCOMPARE(mainWindowPosition(run.folder.path()).top, 30);
            // Both windows share one session, so its tables are closed before the second window
            // prepares them again.
            run.session.engine.closeAll();
        }
        MainWindow again(run.session, run.dialogs, run.clock);
        again.prepare();
        QCOMPARE(again.pos(), QPoint(40, 30));
    }

    void minimisingGoesToTheTrayAndADoubleClickBringsItBack() {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("no notification area on this platform");
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.showMinimized();
        // Minimising turns into hiding behind a tray icon, and the icon belongs to that state
        // alone: the pointer is null again after the restore.
        QTRY_VERIFY(window.trayIcon() != nullptr);
        QVERIFY(window.isHidden());
        QCOMPARE(window.trayIcon()->toolTip(), QStringLiteral("请双击鼠标"));
        window.restoreFromTray();
        QVERIFY(window.isVisible());
        QVERIFY(window.trayIcon() == nullptr);
    }

    void closeCommandRunsTheClosingProcedureOnce() {
        Run run;
        run.dialogs.answerNo(); // no daily archive
        MainWindow window(run.session, run.dialogs, run.clock);
        // endRequested is counted here and not acted on, so the test goes on after the closing
        // procedure.
        QSignalSpy ended(&window, &MainWindow::endRequested);
        window.prepare();
        QVERIFY(fileExists(run.folder.file(kLedgerFile)));

        window.menuCommand({QStringLiteral("程序运行"), QStringLiteral("关闭程序")})->trigger();

        QCOMPARE(ended.size(), 1);
        // The procedure must leave both files enciphered on disk.
        QVERIFY(isEnciphered(run.folder.file(QStringLiteral("xdgj.kvr"))));
        QVERIFY(isEnciphered(run.folder.file(QStringLiteral("xdgj.edt"))));
        // The log is kept in GBK; a file that cannot be read counts as empty text, so the check
        // for one exit entry would fail.
        const QString log =
            fromGbk(readWholeFile(run.folder.file(kLogFile)).value_or(QByteArray()));
        QCOMPARE(log.count(QStringLiteral("退出系统    ")), 1);
        QCOMPARE(run.dialogs.texts(Kind::AskYesNo), QStringList{kDailyArchiveQuestion});
        QCOMPARE(run.dialogs.texts(Kind::Inform), QStringList{kFarewellMessage});

        // The window's own close afterwards does not run it again.
        window.close();
        QCOMPARE(run.dialogs.texts(Kind::AskYesNo).size(), 1);
        const QString after =
            fromGbk(readWholeFile(run.folder.file(kLogFile)).value_or(QByteArray()));
        // The whole log is compared, so even one further line would show.
        QCOMPARE(after, log);
        QVERIFY(run.dialogs.unexpected().isEmpty());
    }

    void closeBoxRunsTheClosingProcedureWithoutPacking() {
        Run run;
        run.dialogs.answerNo();
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        QSignalSpy ended(&window, &MainWindow::endRequested);
        // Closing the window itself, without the command, must ask the same question, encipher the
        // file and request the end once.
        window.close();
        QCOMPARE(ended.size(), 1);
        QVERIFY(isEnciphered(run.folder.file(QStringLiteral("xdgj.kvr"))));
        QCOMPARE(run.dialogs.texts(Kind::AskYesNo), QStringList{kDailyArchiveQuestion});
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
