#pragma once
// The followed search ("我的关注", MySearch_tbl): one search, replaced whenever the
// search window or the saved-search editor saves a new one, run by the main window's
// "mysearchbtn".
//
// Errors are CppSQLite3Exception; the windows that save it let them through (nothing is
// caught there), and the main window ignores them when it runs the search.

#include <optional>

#include "db/cppsqlite3_db.h"
#include "db/search_values.h"

namespace kemo {

class FollowedSearchStore {
  public:
    explicit FollowedSearchStore(CppSQLite3DB& db) : db_(db) {}

    // The followed search; nothing when none was saved.
    std::optional<SearchValues> followed() const;
    // Replaces the followed search with `search` (the table holds at most this row).
    void follow(const SearchValues& search);

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
