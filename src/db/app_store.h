#pragma once
// The application list and the history of opened application tabs:
// - MyApp_tbl: the list the web back end sends, replaced whole on every fetch; the main
//   window's "我的应用" branch and its four fixed buttons read it;
// - TabHistory_tbl: one row per opened title with the last address template used for
//   it, offered newest first by the tab-history menu.
// Address templates are stored with their placeholders, never with account values.
//
// Errors are CppSQLite3Exception; the main window ignores them (a missing tree branch or
// history row is no reason to stop opening a tab).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/cppsqlite3_db.h"

namespace kemo {

struct AppLink {
    int appid = 0;
    std::string text;  // title, the key by which tabs and history rows are found
    std::string url;   // address template

    bool operator==(const AppLink&) const = default;
};

struct OpenedTab {
    int id = 0;
    int appid = 0;  // 0 when the title was not in the application list
    std::string text;
    std::string url;

    bool operator==(const OpenedTab&) const = default;
};

class AppStore {
  public:
    // Rows offered by the tab-history menu.
    static constexpr std::size_t kTabHistoryMenuEntries = 10;

    explicit AppStore(CppSQLite3DB& db) : db_(db) {}

    // The application list in the order it was received.
    std::vector<AppLink> apps() const;
    // The first application with this exact title.
    std::optional<AppLink> find_app(std::string_view title) const;
    // Stores a newly fetched list in place of the old one; history rows of a listed
    // appid take its new title and template, history rows of an appid no longer listed
    // are deleted. All or nothing.
    void replace_apps(const std::vector<AppLink>& apps);

    // Records that the tab `title` was opened with `url_template`: the title's earlier
    // row is replaced by a newest one carrying the appid of the listed application (0
    // when none). Nothing is recorded when either text is empty: false.
    bool remember_tab(std::string_view title, std::string_view url_template);
    // The newest kTabHistoryMenuEntries rows, newest first.
    std::vector<OpenedTab> recent_tabs() const;
    // The history row with this id; nothing when it was cleared meanwhile.
    std::optional<OpenedTab> find_tab(int id) const;
    // The menu's "清除历史记录".
    void clear_tab_history();

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
