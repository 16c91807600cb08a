#pragma once
// The stored-search menus of the main window: the saved-search menu ("一键搜索", layout
// "menu_onesearch.xml") with the history as its submenu, and the history menu ("重搜▼").
// Items carry the row id of their search; what choosing one does is the window's.

#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace kemo {

class CppSQLite3DB;

struct StoredSearchMenuActions {
    std::function<void(int id)> run_saved;    // a saved search ("menu_csearch_item")
    std::function<void(int id)> run_history;  // a history entry ("menu_research_item")
    std::function<void()> manage_saved;       // "管理搜索关键字" ("menu_mgrsearchkey")
    std::function<void()> manage_history;     // "管理历史记录"
};

// "管理搜索关键字", the saved searches newest first ("n.在[…]中搜索[…]+[…]"), a separator and
// the submenu "历史搜索记录" ("menu_historysearch") of history items.
std::unique_ptr<QMenu> make_saved_search_menu(CppSQLite3DB& db,
                                              const StoredSearchMenuActions& actions);

// The newest ten history entries ("[city] key1,key2"), a separator and "管理历史记录".
void add_history_items(QMenu& menu, CppSQLite3DB& db, const StoredSearchMenuActions& actions);

}  // namespace kemo
