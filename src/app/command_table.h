#pragma once

#include "app/commands.h"
#include "app/toolbar_icon.h"

#include <QStringList>
#include <QStringView>
#include <array>
#include <span>

namespace vt {

// Who may use a command.
enum class RoleRule { AllRoles, AdministratorOnly };
// Whether a command changes data; those that do are disabled while a backup is viewed.
enum class DataRule { ReadsOnly, ChangesData };

// The command's item in the menu bar.
struct MenuEntry {
    // The menus down to the item, the item's caption last; all empty for a command shown only in
    // the tree menu.
    std::array<QStringView, 3> path = {};
    // A separator stands before the item, or before the submenu the item is the first of.
    bool separatorBefore = false;
};

// The command's toolbar button.
struct ToolbarEntry {
    // The index the toolbar reports for the button (odd indices are separators); -1 for none.
    int slot = -1;
    // The button's own caption, its tooltip and accessible name; it may be shorter than the
    // menu's ("打印" for 打印开始).
    QStringView caption;
    ToolbarIcon icon = ToolbarIcon::Refresh;
};

// The command's item in the village tree's right-click menu.
struct TreeMenuEntry {
    // The item's place among the tree menu's items (separators not counted); -1 for none.
    int position = -1;
    QStringView caption;
    bool separatorBefore = false;
    // Chosen in the tree menu the command does a step of its own first (交纳气费 there makes the
    // tree's customer the return position), so its tree item is told apart from its menu item.
    bool ownStep = false;
};

// One command of the main window: where it is shown and by which rules it is enabled. The rows
// run in the order of CommandId, which is also the order of the menus.
struct CommandRow {
    CommandId id;
    MenuEntry menu = {};
    ToolbarEntry toolbar = {};
    TreeMenuEntry treeMenu = {};
    RoleRule role = RoleRule::AllRoles;
    DataRule data = DataRule::ReadsOnly;

    bool inMenu() const { return !menu.path[0].isEmpty(); }
    bool onToolbar() const { return toolbar.slot >= 0; }
    bool inTreeMenu() const { return treeMenu.position >= 0; }
    // The menu item's caption: the last part of its path.
    QStringView menuCaption() const;
    // The menu item's path of captions, e.g. {"资料打印", "列出清单", "全部清单"}.
    QStringList menuPath() const;
};

// A menu of the menu bar: its caption as the commands' paths name it and the letter that opens it
// with Alt, shown after the caption as "程序运行(&R)".
struct TopMenu {
    QStringView caption;
    char16_t letter;
};

// The menu bar's menus in their order.
std::span<const TopMenu> topMenus();
// The title the menu bar shows for a menu caption: with its letter where it has one.
QString menuTitle(QStringView caption);
// A caption as the clerk reads it, without its "(&R)" or "&" mnemonic marks: "程序运行(&R)" gives
// "程序运行". Menu items are looked up, and named for screen readers, by these captions.
QString plainCaption(QStringView caption);

// Every command, one row each, indexed by CommandId.
std::span<const CommandRow> commandTable();
const CommandRow& commandRow(CommandId id);

} // namespace vt
