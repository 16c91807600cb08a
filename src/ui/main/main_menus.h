#pragma once
// The popup menus of the main window: which items each menu button opens, in order, with
// their captions. Item names are the contract (the commands table acts on them); captions
// and order are this program's own.

#include <QString>
#include <vector>

namespace kemo {

struct MenuEntry {
    QString name;     // the item's name ("menu_allmsg")
    QString caption;  // what the menu shows
    bool separator_before = false;
};

// The entries of the menu that `button` opens ("realbtn", "mgrbtn", "menusys", "menuview",
// "menufind", "menusend", "menutool", "menuhelp", "usermenu", "menubtn"); empty for any
// other name. The help menu's three address lines are added by the window.
std::vector<MenuEntry> menu_entries(const QString& button);

// The buttons that open a menu.
QStringList menu_buttons();

// The external pages of the tool menu, in menu order.
QStringList tool_page_items();

}  // namespace kemo
