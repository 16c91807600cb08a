/*
 * Keeps the saved searches as table rows whose descending id is their display order. Saving
 * replaces an equal row with a new one, while exchanging moves values between rows and leaves the
 * ids alone. Both run several statements inside a Savepoint, so a failure partway restores the
 * earlier rows.
 */
#include "db/saved_search_store.h"

#include "db/savepoint.h"

namespace kemo {

std::vector<StoredSearch> SavedSearchStore::newest_first() const {
    std::vector<StoredSearch> searches;
    for (CppSQLite3Query q = db_.exec_query("select * from CustomSearch_tbl order by id desc");
         !q.eof(); q.next_row()) {
        searches.push_back(read_stored_search(q));
    }
    return searches;
}

std::optional<StoredSearch> SavedSearchStore::find(int id) const {
    CppSQLite3Query q = db_.exec_query("select * from CustomSearch_tbl where id=?", {id});
    if (q.eof()) return std::nullopt;
    return read_stored_search(q);
}

std::size_t SavedSearchStore::count() const {
    return static_cast<std::size_t>(db_.exec_scalar("select count(*) from CustomSearch_tbl"));
}

// At or above the limit counts as full, because save() can take the table past it.
bool SavedSearchStore::full() const { return count() >= kMaxSavedSearches; }

void SavedSearchStore::save(const SearchValues& s) {
    Savepoint group(db_);
    db_.exec_dml("delete from CustomSearch_tbl where type=? and city=? and key1=? and key2=?",
                 {s.type, s.city, s.key1, s.key2});
    db_.exec_dml("insert into CustomSearch_tbl (type,city,key1,key2) values (?,?,?,?)",
                 {s.type, s.city, s.key1, s.key2});
    group.commit();
}

void SavedSearchStore::remove(int id) {
    db_.exec_dml("delete from CustomSearch_tbl where id = ?", {id});
}

// Both rows are read before either is written, as the first update overwrites values the second
// one needs. With ids 7 and 4, row 4 receives 7's values and then row 7 receives 4's. The early
// return leaves the savepoint uncommitted, with nothing written yet.
bool SavedSearchStore::exchange(int first_id, int second_id) {
    Savepoint group(db_);
    const std::optional<StoredSearch> first = find(first_id);
    const std::optional<StoredSearch> second = find(second_id);
    if (!first || !second) return false;
    const auto write = [this](const SearchValues& s, int id) {
        db_.exec_dml("update CustomSearch_tbl set type=?,city=?,key1=?,key2=? where id=?",
                     {s.type, s.city, s.key1, s.key2, id});
    };
    write(first->values, second_id);
    write(second->values, first_id);
    group.commit();
    return true;
}

}  // namespace kemo
