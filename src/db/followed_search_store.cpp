#include "db/followed_search_store.h"

#include "db/savepoint.h"

namespace kemo {

std::optional<SearchValues> FollowedSearchStore::followed() const {
    // Older files may hold more than one row; the first one is the followed search.
    CppSQLite3Query q = db_.exec_query("select * from MySearch_tbl order by id limit 1");
    if (q.eof()) return std::nullopt;
    return read_stored_search(q).values;
}

void FollowedSearchStore::follow(const SearchValues& s) {
    Savepoint group(db_);
    db_.exec_dml("delete from MySearch_tbl");
    db_.exec_dml("insert into MySearch_tbl (type,city,key1,key2) values (?,?,?,?)",
                 {s.type, s.city, s.key1, s.key2});
    group.commit();
}

}  // namespace kemo
