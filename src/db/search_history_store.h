#pragma once
// The search history (History_tbl): every search any window runs, the newest with the
// highest id. It grows with every distinct search; only the history manager deletes
// entries.
//
// Errors are CppSQLite3Exception. The main window ignores them where it fills its
// menus and repeats the newest search at start-up; a failed record does not stop the
// search, which has been sent already or is about to be.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "db/cppsqlite3_db.h"
#include "db/search_values.h"

namespace kemo {

// The distinct non-empty values of each column, newest first (the search window's
// three boxes of its start-and-end form).
struct RecentSearchValues {
    std::vector<std::string> cities;
    std::vector<std::string> key1s;
    std::vector<std::string> key2s;
};

class SearchHistoryStore {
  public:
    // Entries offered in the history menus ("重搜▼" and "历史搜索记录").
    static constexpr std::size_t kMenuEntries = 10;

    explicit SearchHistoryStore(CppSQLite3DB& db) : db_(db) {}

    // Makes the search the newest entry: an equal entry (all four values) is removed
    // first; a search with no city and no keywords is removed but not stored.
    void record(const SearchValues& search);
    // The same for the quick search and the search window's forms, which always store
    // the search, even one with no city and no keywords.
    void record_from_form(const SearchValues& search);
    // Runs a history entry again: removes its row by id and stores its values as the
    // newest entry unless city and keywords are all empty.
    void rerun_entry(const StoredSearch& entry);

    // The newest entry (the search the main window repeats at start-up).
    std::optional<StoredSearch> newest() const;
    // The newest kMenuEntries entries, newest first.
    std::vector<StoredSearch> menu_entries() const;
    // Every entry, newest first (the history manager).
    std::vector<StoredSearch> all_entries() const;
    // The entry with this id; nothing when it was deleted meanwhile.
    std::optional<StoredSearch> find(int id) const;
    RecentSearchValues recent_values() const;

    // Deletes one entry (the history manager's "删  除").
    void remove(int id);

  private:
    void store(const SearchValues& search, bool keep_empty);
    std::vector<StoredSearch> newest_first(std::optional<std::size_t> limit) const;

    CppSQLite3DB& db_;
};

}  // namespace kemo
