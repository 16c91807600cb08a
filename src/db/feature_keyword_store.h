#pragma once
// The feature keywords (Featurekeyword_tbl): the words of the category "地方特色关键字"
// that the search window and the publishing window's local-keyword menus offer, newest
// first. The feature-keyword editor stores every change at once.
//
// Errors are CppSQLite3Exception; the search and publishing windows ignore them while
// they fill their menus (the category then lists no own words), the editor lets them
// through.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/cppsqlite3_db.h"

namespace kemo {

struct FeatureKeyword {
    int id = 0;
    std::string keyword;

    bool operator==(const FeatureKeyword&) const = default;
};

class FeatureKeywordStore {
  public:
    explicit FeatureKeywordStore(CppSQLite3DB& db) : db_(db) {}

    // Every keyword with its row id, newest first (the editor's list).
    std::vector<FeatureKeyword> newest_first() const;
    // The words alone, newest first (the search window's category, the publishing
    // window's local-keyword menus).
    std::vector<std::string> words() const;

    // Adds `keyword` exactly as typed as the newest; one already present moves to the
    // top with a new id. An empty keyword is ignored: false.
    bool add(std::string_view keyword);
    void remove(int id);
    // Exchanges the keywords of two rows, each id keeping its place (the editor's
    // "上 移" and "下 移"). False, and nothing changed, when either row is gone.
    bool exchange(int first_id, int second_id);

  private:
    std::optional<std::string> keyword_of(int id) const;

    CppSQLite3DB& db_;
};

}  // namespace kemo
