#pragma once
// The two keyword histories the windows offer in their drop-downs:
// - typed keywords (keyword_tbl.key): the keyword boxes of the search window, the
//   saved-search editor and the highlight-keyword editor share them;
// - search lists (Searchkeyword_tbl.keyword): the keyword lists of the search window's
//   first form, joined with "|".
// A keyword is kept once; remembering it again makes it the newest. "清除历史记录..."
// empties a history without asking.
//
// Errors are CppSQLite3Exception; none of these windows catches them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/cppsqlite3_db.h"

namespace kemo {

// The fixed statements of one history (defined with the store).
struct KeywordHistorySql;

class KeywordHistoryStore {
  public:
    static KeywordHistoryStore typed_keywords(CppSQLite3DB& db);
    static KeywordHistoryStore search_lists(CppSQLite3DB& db);

    // Makes `keyword` the newest entry, exactly as given (no trimming, case kept); an
    // empty keyword is not remembered.
    void remember(std::string_view keyword);
    // Newest first: the search window's boxes and the highlight-keyword editor.
    std::vector<std::string> newest_first() const;
    // Oldest first, the order the rows were stored in: the saved-search editor's boxes.
    std::vector<std::string> oldest_first() const;
    // The newest entry (the search window refills its first form's list from it).
    std::optional<std::string> newest() const;
    void clear();

  private:
    KeywordHistoryStore(CppSQLite3DB& db, const KeywordHistorySql& sql) : db_(db), sql_(sql) {}
    std::vector<std::string> list(std::string_view select) const;

    CppSQLite3DB& db_;
    const KeywordHistorySql& sql_;
};

}  // namespace kemo
