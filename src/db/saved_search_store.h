#pragma once
// The saved searches (CustomSearch_tbl): up to kMaxSavedSearches searches made in the
// saved-search editor, listed newest first by the main window's "一键搜索" menu and the
// saved-search manager, which also deletes them and moves them up and down.
//
// Errors are CppSQLite3Exception; the main window ignores them while it builds its menu
// and runs a saved search, the manager and the editor let them through.

#include <cstddef>
#include <optional>
#include <vector>

#include "db/cppsqlite3_db.h"
#include "db/search_values.h"

namespace kemo {

class SavedSearchStore {
  public:
    // The manager's "添 加" refuses a sixth search ("最多允许定制5条搜索").
    static constexpr std::size_t kMaxSavedSearches = 5;

    explicit SavedSearchStore(CppSQLite3DB& db) : db_(db) {}

    // Every saved search, newest first.
    std::vector<StoredSearch> newest_first() const;
    // The saved search with this id; nothing when it was deleted meanwhile.
    std::optional<StoredSearch> find(int id) const;
    std::size_t count() const;
    // True once kMaxSavedSearches are saved; only the manager checks it, save() does not.
    bool full() const;

    // Saves the search as the newest; an equal one (all four values) is replaced, so it
    // moves to the top instead of being doubled.
    void save(const SearchValues& search);
    void remove(int id);
    // Exchanges the searches of two rows, each id keeping its place in the order (the
    // manager's "上 移" and "下 移"). False, and nothing changed, when either row is gone.
    bool exchange(int first_id, int second_id);

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
