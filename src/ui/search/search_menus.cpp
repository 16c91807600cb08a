/*
 * Builds the stored-search menus from the database and ties each item to one of the caller's
 * callbacks. Both functions read the store while building, so a finished menu is a snapshot that
 * later changes do not reach. If a read throws, the vector stays empty and the management items
 * are still added.
 */
#include "ui/search/search_menus.h"

#include <QMenu>

#include "db/cppsqlite3_exception.h"
#include "db/saved_search_store.h"
#include "db/search_history_store.h"
#include "text/search_keywords.h"

namespace kemo {

std::unique_ptr<QMenu> make_saved_search_menu(CppSQLite3DB& db,
                                              const StoredSearchMenuActions& actions) {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("menu_onesearch"));
    QAction* manage = menu->addAction(QStringLiteral("管理搜索关键字"));
    manage->setObjectName(QStringLiteral("menu_mgrsearchkey"));
    // The callback is copied into the lambda, so the actions struct need not outlive this call. It
    // is called unchecked, and an empty std::function would throw when the item is chosen.
    QObject::connect(manage, &QAction::triggered, menu.get(), [f = actions.manage_saved] { f(); });
    std::vector<StoredSearch> saved;
    try {
        saved = SavedSearchStore(db).newest_first();
    } catch (const CppSQLite3Exception&) {
        // The menu offers no saved searches.
    }
    int number = 0;
    for (const StoredSearch& s : saved) {
        // The number is the position in this menu, from 1; the callback gets the row id instead.
        QAction* item = menu->addAction(QString::fromStdString(
            saved_search_item_text(++number, s.values.city, s.values.key1, s.values.key2)));
        item->setObjectName(QStringLiteral("menu_csearch_item"));
        item->setData(s.id);
        QObject::connect(item, &QAction::triggered, menu.get(),
                         [f = actions.run_saved, id = s.id] { f(id); });
    }
    menu->addSeparator();
    QMenu* history = menu->addMenu(QStringLiteral("历史搜索记录"));
    history->setObjectName(QStringLiteral("menu_historysearch"));
    // A submenu and the action that opens it are separate objects, so each needs the name set.
    history->menuAction()->setObjectName(QStringLiteral("menu_historysearch"));
    add_history_items(*history, db, actions);
    return menu;
}

// Appends without clearing, so filling the same menu twice would duplicate its items.
void add_history_items(QMenu& menu, CppSQLite3DB& db, const StoredSearchMenuActions& actions) {
    std::vector<StoredSearch> entries;
    try {
        entries = SearchHistoryStore(db).menu_entries();
    } catch (const CppSQLite3Exception&) {
        // Only the manager is offered.
    }
    for (const StoredSearch& e : entries) {
        QAction* item = menu.addAction(
            QString::fromStdString(history_item_text(e.values.city, e.values.key1, e.values.key2)));
        item->setObjectName(QStringLiteral("menu_research_item"));
        item->setData(e.id);
        QObject::connect(item, &QAction::triggered, &menu,
                         [f = actions.run_history, id = e.id] { f(id); });
    }
    menu.addSeparator();
    QAction* manage = menu.addAction(QStringLiteral("管理历史记录"));
    // Shares its object name with the entries above; only those carry an id as data.
    manage->setObjectName(QStringLiteral("menu_research_item"));
    QObject::connect(manage, &QAction::triggered, &menu, [f = actions.manage_history] { f(); });
}

}  // namespace kemo
