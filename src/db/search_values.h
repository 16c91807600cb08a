#pragma once
// The four values of a search as the search history, the followed search and the saved
// searches keep them (History_tbl, MySearch_tbl, CustomSearch_tbl share the columns
// type, city, key1, key2).

#include <string>

#include "db/cppsqlite3_query.h"

namespace kemo {

struct SearchValues {
    int type = 0;      // 0 all notices, 1 cargo, 2 trucks
    std::string city;  // one city, several joined by ",", or empty for the whole country
    std::string key1;  // alternatives joined by "|"
    std::string key2;  // words joined by "+"

    bool operator==(const SearchValues&) const = default;
    // City, key1 and key2 all empty: such a search is not kept in the history.
    bool empty() const { return city.empty() && key1.empty() && key2.empty(); }
};

// A stored search with the id of its row; ids grow, so the highest id is the newest.
struct StoredSearch {
    int id = 0;
    SearchValues values;

    bool operator==(const StoredSearch&) const = default;
};

// The current row of a "select *" query on one of the three tables; NULL reads as 0 or
// empty text.
StoredSearch read_stored_search(const CppSQLite3Query& row);

}  // namespace kemo
