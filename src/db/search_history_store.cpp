/*
 * Keeps the search history ordered by row id, with a repeated search moved to the top by deleting
 * its old row and inserting a new one. Both recording methods share store() and differ only in
 * whether an empty search is kept; the list readers share newest_first(). The delete and insert
 * pairs run in a Savepoint, so a failed insert does not lose the old entry.
 */
#include "db/search_history_store.h"

#include <algorithm>

#include "db/savepoint.h"

namespace kemo {
namespace {

// The two statements bind in different orders: type comes first here but last in kInsert.
constexpr std::string_view kDeleteEqual =
    "delete from History_tbl where type=? and city=? and key1=? and key2=?";
constexpr std::string_view kInsert =
    "insert into History_tbl (city,key1,key2,type) values (?,?,?,?)";

// Keeps the first occurrence, so values fed newest first stay in that order: Rome, Oslo, Rome
// gives Rome, Oslo.
void add_distinct(std::vector<std::string>& values, const std::string& value) {
    if (value.empty()) return;
    if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

}  // namespace

void SearchHistoryStore::record(const SearchValues& search) { store(search, false); }

void SearchHistoryStore::record_from_form(const SearchValues& search) { store(search, true); }

void SearchHistoryStore::store(const SearchValues& s, bool keep_empty) {
    Savepoint group(db_);
    db_.exec_dml(kDeleteEqual, {s.type, s.city, s.key1, s.key2});
    // The delete above runs in either case, so an empty search passed without keep_empty still
    // clears its equal row.
    if (keep_empty || !s.empty()) db_.exec_dml(kInsert, {s.city, s.key1, s.key2, s.type});
    group.commit();
}

// Unlike store(), this deletes by id, so other rows with equal values stay. If the row is already
// gone, the delete matches nothing and the values are still inserted.
void SearchHistoryStore::rerun_entry(const StoredSearch& entry) {
    const SearchValues& s = entry.values;
    Savepoint group(db_);
    db_.exec_dml("delete from History_tbl where id=?", {entry.id});
    if (!s.empty()) db_.exec_dml(kInsert, {s.city, s.key1, s.key2, s.type});
    group.commit();
}

std::vector<StoredSearch> SearchHistoryStore::newest_first(std::optional<std::size_t> limit) const {
    std::vector<StoredSearch> entries;
    // A negative limit means no limit to the engine.
    const long long bound = limit ? static_cast<long long>(*limit) : -1;
    for (CppSQLite3Query q =
             db_.exec_query("select * from History_tbl order by id desc limit ?", {bound});
         !q.eof(); q.next_row()) {
        entries.push_back(read_stored_search(q));
    }
    return entries;
}

std::optional<StoredSearch> SearchHistoryStore::newest() const {
    std::vector<StoredSearch> one = newest_first(1);
    if (one.empty()) return std::nullopt;
    return one.front();
}

std::vector<StoredSearch> SearchHistoryStore::menu_entries() const {
    return newest_first(kMenuEntries);
}

std::vector<StoredSearch> SearchHistoryStore::all_entries() const {
    return newest_first(std::nullopt);
}

std::optional<StoredSearch> SearchHistoryStore::find(int id) const {
    CppSQLite3Query q = db_.exec_query("select * from History_tbl where id=?", {id});
    if (q.eof()) return std::nullopt;
    return read_stored_search(q);
}

// Walks the whole history, not just the menu's share, and each column drops its duplicates
// separately, so the same index in two lists need not come from one search.
RecentSearchValues SearchHistoryStore::recent_values() const {
    RecentSearchValues recent;
    for (const StoredSearch& entry : all_entries()) {
        add_distinct(recent.cities, entry.values.city);
        add_distinct(recent.key1s, entry.values.key1);
        add_distinct(recent.key2s, entry.values.key2);
    }
    return recent;
}

void SearchHistoryStore::remove(int id) {
    db_.exec_dml("delete from History_tbl where id=?", {id});
}

}  // namespace kemo
