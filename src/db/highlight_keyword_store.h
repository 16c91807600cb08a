#pragma once
// The highlight keywords (Highkey_tbl): the words the live list "Master" paints in the
// keyword colour. The highlight-keyword editor shows them newest first and saves its
// whole list at once, top to bottom, so opening it and saving unchanged reverses the
// stored order (the next opening shows them the other way round).
//
// Errors are CppSQLite3Exception; the main window ignores them (the list then highlights
// nothing), the editor lets them through.

#include <string>
#include <vector>

#include "db/cppsqlite3_db.h"

namespace kemo {

class HighlightKeywordStore {
  public:
    explicit HighlightKeywordStore(CppSQLite3DB& db) : db_(db) {}

    // In stored order: what the main window gives "Master" at start-up and after a save.
    std::vector<std::string> highlight_words() const;
    // Reverse stored order: the editor's list, top to bottom.
    std::vector<std::string> editor_list() const;
    // Replaces every keyword with `top_to_bottom`, stored in that order (duplicates and
    // empty entries as given: the editor keeps its list distinct).
    void replace(const std::vector<std::string>& top_to_bottom);

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
