/*
 * Reads and rewrites a word list ordered by row id. Saving empties the table and inserts the words
 * in turn within one Savepoint, so ids rise in the order given, and the editor's view is the same
 * read reversed.
 */
#include "db/highlight_keyword_store.h"

#include <algorithm>

#include "db/savepoint.h"

namespace kemo {

std::vector<std::string> HighlightKeywordStore::highlight_words() const {
    std::vector<std::string> words;
    for (CppSQLite3Query q = db_.exec_query("select * from Highkey_tbl order by id"); !q.eof();
         q.next_row()) {
        words.push_back(q.get_string_field("keyword"));
    }
    return words;
}

std::vector<std::string> HighlightKeywordStore::editor_list() const {
    std::vector<std::string> words = highlight_words();
    std::reverse(words.begin(), words.end());
    return words;
}

void HighlightKeywordStore::replace(const std::vector<std::string>& top_to_bottom) {
    Savepoint group(db_);
    db_.exec_dml("delete from Highkey_tbl");
    // An empty list simply leaves the table empty.
    for (const std::string& word : top_to_bottom) {
        db_.exec_dml("insert into Highkey_tbl (keyword) values (?)", {word});
    }
    group.commit();
}

}  // namespace kemo
