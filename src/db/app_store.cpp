/*
 * Keeps the application list in MyApp_tbl and the opened tabs in TabHistory_tbl, linked by appid.
 * replace_apps() swaps in a new list and brings the history in line with it, while remember_tab()
 * finds a tab's appid by looking up its title in the current list. A tab's id also gives its place
 * in time, so recent_tabs() simply reads the highest ids first.
 */
#include "db/app_store.h"

#include "db/savepoint.h"

namespace kemo {
namespace {

AppLink read_app(const CppSQLite3Query& q) {
    return {q.get_int_field("appid"), q.get_string_field("text"), q.get_string_field("url")};
}

OpenedTab read_tab(const CppSQLite3Query& q) {
    return {q.get_int_field("id"), q.get_int_field("appid"), q.get_string_field("text"),
            q.get_string_field("url")};
}

}  // namespace

std::vector<AppLink> AppStore::apps() const {
    std::vector<AppLink> apps;
    for (CppSQLite3Query q = db_.exec_query("select * from MyApp_tbl order by id"); !q.eof();
         q.next_row()) {
        apps.push_back(read_app(q));
    }
    return apps;
}

std::optional<AppLink> AppStore::find_app(std::string_view title) const {
    CppSQLite3Query q =
        db_.exec_query("select * from MyApp_tbl where text = ? order by id limit 1", {title});
    if (q.eof()) return std::nullopt;
    return read_app(q);
}

void AppStore::replace_apps(const std::vector<AppLink>& apps) {
    Savepoint group(db_);
    db_.exec_dml("delete from MyApp_tbl");
    for (const AppLink& app : apps) {
        db_.exec_dml("insert into MyApp_tbl (appid,text,url) values (?,?,?)",
                     {app.appid, app.text, app.url});
        // Updating in place keeps the tab's id, so a renamed application stays where it was in the
        // history.
        db_.exec_dml("update TabHistory_tbl set text=?,url = ? where appid = ?",
                     {app.text, app.url, app.appid});
    }
    // Must follow the inserts: right after the delete above, MyApp_tbl would be empty and every
    // tab would go. An empty `apps` has just that effect.
    db_.exec_dml("delete from TabHistory_tbl where appid not in (select appid from MyApp_tbl)");
    group.commit();
}

bool AppStore::remember_tab(std::string_view title, std::string_view url_template) {
    if (title.empty() || url_template.empty()) return false;
    Savepoint group(db_);
    const std::optional<AppLink> app = find_app(title);
    // Removes the earlier entry of this title, so that a tab opened again appears once and as the
    // newest.
    db_.exec_dml("delete from TabHistory_tbl where text=?", {title});
    db_.exec_dml("insert into TabHistory_tbl (appid,text,url) values (?,?,?)",
                 {app ? app->appid : 0, title, url_template});
    // Makes delete and insert take effect together; a failed insert would otherwise cost the title
    // its old entry.
    group.commit();
    return true;
}

std::vector<OpenedTab> AppStore::recent_tabs() const {
    std::vector<OpenedTab> tabs;
    for (CppSQLite3Query q = db_.exec_query("select * from TabHistory_tbl order by id desc limit ?",
                                            {kTabHistoryMenuEntries});
         !q.eof(); q.next_row()) {
        tabs.push_back(read_tab(q));
    }
    return tabs;
}

// The id is one taken from recent_tabs(); it finds nothing once that title has been remembered
// again under a new id or the history was cleared.
std::optional<OpenedTab> AppStore::find_tab(int id) const {
    CppSQLite3Query q = db_.exec_query("select * from TabHistory_tbl where id=?", {id});
    if (q.eof()) return std::nullopt;
    return read_tab(q);
}

void AppStore::clear_tab_history() { db_.exec_dml("delete from TabHistory_tbl"); }

}  // namespace kemo
