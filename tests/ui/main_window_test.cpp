// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "app/login.h"
#include "app/main_preparation.h"
#include "app/session.h"
#include "app/startup.h"
#include "backup/closing_procedure.h"
#include "platform/cipher.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/tree_cache.h"
#include "support/temp_folder.h"
#include "ui/colors.h"
#include "ui/main_window.h"
#endif

#include <QAccessible>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

struct Run {
    explicit Run(const QString& role = kAdministratorRole) {
        session.programFolder = folder.path();
        session.roleName = role;
    }

    test::TempFolder folder;
    Session session;
    ScriptedDialogs dialogs;
    FixedClock clock;
};

// A menu's items in order: separators as "-", submenus as "name>" followed by their items
// and "<".
QStringList itemsOf(const QList<QAction*>& actions) {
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
            {"程序运行", "刷新显示 查阅数据 恢复数据 - 关闭程序"},
            {"写入资料", "设置村组 - 添加用户 资料修改 删除用户 - 价格调整 管户变更 - 本月抄表"},
            {"用户交费", "交纳气费 本日小结 - 打印票据"},
            {"资料打印",
             "列出清单> 用户信息 全部清单 欠费清单 - 地址排列 < 催收通知> 一户 多户 < - "
             "打印设置 打印开始"},
            {"其他功能",
             "项目查找 - 交费记录> 本户 - 本日 本月 - 全部 < 抄表记录 - 查看总帐 新年结转 "
             "- 资料备份> U 盘备份 临时备份 <"},
            {"关于软件", "软件说明 软件作者"},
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
            QStringLiteral("-"),        QStringLiteral("取消交费"), QStringLiteral("取消抄表"),
            QStringLiteral("更换新表"), QStringLiteral("-"),        QStringLiteral("本村汇总"),
            QStringLiteral("注销村名")};
        QCOMPARE(itemsOf(window.treeMenu()->actions()), treeItems);

        // The toolbar: eight buttons with separators between them; close at 14.
        const QStringList captions =
            split("刷新显示 添加用户 本月抄表 交纳气费 打印 全部清单 临时备份 关闭程序");
        for (int i = 0; i < 15; ++i) {
            if (i % 2) {
                QVERIFY(!window.toolbarButton(i));
                QVERIFY(window.toolbar()->actions()[i]->isSeparator());
            } else {
                QCOMPARE(window.toolbarButton(i)->text(), captions[i / 2]);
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
                QCOMPARE(accessible->text(QAccessible::Name), action->text());
            }
        }
    }

    void operatorsLoseTheRestrictedCommands() {
        const QList<QStringList> restricted = {
            {QStringLiteral("其他功能"), QStringLiteral("新年结转")},
            {QStringLiteral("写入资料"), QStringLiteral("设置村组")},
            {QStringLiteral("写入资料"), QStringLiteral("添加用户")},
            {QStringLiteral("写入资料"), QStringLiteral("资料修改")},
            {QStringLiteral("写入资料"), QStringLiteral("删除用户")},
            {QStringLiteral("程序运行"), QStringLiteral("恢复数据")},
            {QStringLiteral("写入资料"), QStringLiteral("价格调整")},
            {QStringLiteral("写入资料"), QStringLiteral("管户变更")},
            {QStringLiteral("写入资料"), QStringLiteral("本月抄表")},
        };
        const QList<QStringList> open = {
            {QStringLiteral("用户交费"), QStringLiteral("交纳气费")},
            {QStringLiteral("用户交费"), QStringLiteral("本日小结")},
            {QStringLiteral("资料打印"), QStringLiteral("列出清单"), QStringLiteral("全部清单")},
            {QStringLiteral("资料打印"), QStringLiteral("催收通知"), QStringLiteral("多户")},
            {QStringLiteral("其他功能"), QStringLiteral("资料备份"), QStringLiteral("临时备份")},
            {QStringLiteral("其他功能"), QStringLiteral("交费记录"), QStringLiteral("本日")},
            {QStringLiteral("程序运行"), QStringLiteral("查阅数据")},
            {QStringLiteral("程序运行"), QStringLiteral("刷新显示")},
            {QStringLiteral("程序运行"), QStringLiteral("关闭程序")},
        };
        const QStringList restrictedInTreeMenu =
            split("本月抄表 修改资料 插入用户 取消抄表 取消交费 更换新表")
            << QStringLiteral("修改 ID");

        for (const QString& role : {kAdministratorRole, kOperatorOneRole, kOperatorTwoRole}) {
            Run run(role);
            MainWindow window(run.session, run.dialogs, run.clock);
            window.prepare();
            const bool operatorRole = role != kAdministratorRole;
            for (const QStringList& path : restricted) {
                QAction* command = window.menuCommand(path);
                QVERIFY2(command, qPrintable(path.join(QLatin1Char('>'))));
                QCOMPARE(window.roleAllows(command), !operatorRole);
                if (operatorRole)
                    QVERIFY(!command->isEnabled());
            }
            for (const QStringList& path : open) {
                QAction* command = window.menuCommand(path);
                QVERIFY2(command, qPrintable(path.join(QLatin1Char('>'))));
                QVERIFY(window.roleAllows(command));
            }
            for (QAction* item : window.treeMenu()->actions()) {
                if (!item->isSeparator())
                    QCOMPARE(window.roleAllows(item),
                             !operatorRole || !restrictedInTreeMenu.contains(item->text()));
            }
            for (int index :
                 {int(MainWindow::AddCustomerButton), int(MainWindow::MonthReadingButton)})
                QCOMPARE(window.roleAllows(window.toolbarButton(index)), !operatorRole);
            QVERIFY(window.roleAllows(window.toolbarButton(MainWindow::PaymentButton)));
            QVERIFY(window.toolbarButton(MainWindow::CloseButton)->isEnabled());
        }
    }

    void preparesCaptionSizeFoldersTreeAndColours() {
        Run run;
        run.session.unitName = QStringLiteral("东风供气站");
        run.session.backgroundColour = 16777215;
        run.session.textColour = 255;
        for (const QString& name : {QStringLiteral("东村"), QStringLiteral("西村")})
            QVERIFY(iniWrite(run.folder.file(QStringLiteral("pz.ini")), name, QStringLiteral("yy"),
                             name));
        QWidget login;
        login.show();
        MainWindow window(run.session, run.dialogs, run.clock, &login);
        window.prepare();

        QCOMPARE(window.windowTitle(), QStringLiteral("东风供气站Veltrane系统"));
        QVERIFY(login.isHidden());
        QVERIFY(window.isVisible());
        const QSize screen = window.screen()->geometry().size();
        QCOMPARE(window.size(), QSize(int(screen.width() * 0.85), int(screen.height() * 0.85)));
        QCOMPARE(window.tree()->geometry(),
                 QRect(0, 50, int(screen.width() * 0.2), int(screen.height() * 0.7)));
        QCOMPARE(window.grid()->x(), window.tree()->width());
        QVERIFY(window.grid()->geometry().right() < window.width());
        for (int month = 1; month <= 12; ++month)
            QVERIFY(QFileInfo(run.folder.file(QString::number(month))).isDir());
        QVERIFY(fileExists(run.folder.file(kLedgerFile)));

        QCOMPARE(window.tree()->topLevelItemCount(), 2);
        QCOMPARE(window.tree()->topLevelItem(1)->text(0), QStringLiteral("西村"));
        QCOMPARE(window.grid()->rowCount(), 12);
        QCOMPARE(window.grid()->columnCount(), 7);
        QCOMPARE(window.grid()->item(2, 1)->text(), QStringLiteral("小提示:本栏具有查找功能"));
        QCOMPARE(window.grid()->item(3, 1)->text(), QStringLiteral("本栏有查找功能"));
        QCOMPARE(window.grid()->item(0, 0)->foreground().color(), colorFromBgr(255));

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
        QCOMPARE(items->at(0).value, -1);
        QVERIFY(run.dialogs.calls().isEmpty()); // no customers: no reminders
    }

    void opensWhereItWasMovedTo() {
        Run run;
        {
            MainWindow window(run.session, run.dialogs, run.clock);
            window.prepare();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.move(40, 30);
            QTRY_COMPARE(mainWindowPosition(run.folder.path()).left, 40);
            QCOMPARE(mainWindowPosition(run.folder.path()).top, 30);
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
        QSignalSpy ended(&window, &MainWindow::endRequested);
        window.prepare();
        QVERIFY(fileExists(run.folder.file(kLedgerFile)));

        window.menuCommand({QStringLiteral("程序运行"), QStringLiteral("关闭程序")})->trigger();

        QCOMPARE(ended.size(), 1);
        QVERIFY(isEnciphered(run.folder.file(QStringLiteral("xdgj.kvr"))));
        QVERIFY(isEnciphered(run.folder.file(QStringLiteral("xdgj.edt"))));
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
        QCOMPARE(after, log);
        QVERIFY(run.dialogs.unexpected().isEmpty());
    }

    void closeBoxRunsTheClosingProcedureWithoutPacking() {
        Run run;
        run.dialogs.answerNo();
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        QSignalSpy ended(&window, &MainWindow::endRequested);
        window.close();
        QCOMPARE(ended.size(), 1);
        QVERIFY(isEnciphered(run.folder.file(QStringLiteral("xdgj.kvr"))));
        QCOMPARE(run.dialogs.texts(Kind::AskYesNo), QStringList{kDailyArchiveQuestion});
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
