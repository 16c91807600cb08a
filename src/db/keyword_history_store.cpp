/*
 * Runs two keyword histories through one class, which differ only in the set of fixed statements a
 * store is given by its factory function. Order comes from the row id, so remembering a word
 * deletes its old row and inserts a new one with a higher id.
 */
#include "db/keyword_history_store.h"

#include "db/savepoint.h"

namespace kemo {

// Fixed statements per history; table and column names are never built from values.
struct KeywordHistorySql {
    // Name of the result column that holds the word; it has to match the table used in the
    // statements below it.
    std::string_view column;
    std::string_view remove;
    std::string_view insert;
    std::string_view newest_first;
    std::string_view oldest_first;
    std::string_view clear;
};

namespace {

// A store keeps only a reference to its statement set, so the sets are constants that live as long
// as the program.
constexpr KeywordHistorySql kTyped = {
    "key",
    "delete from keyword_tbl where key=?",
    "insert into keyword_tbl (key) values (?)",
    "select * from keyword_tbl order by id desc",
    "select * from keyword_tbl order by id",
    "delete from keyword_tbl",
};

constexpr KeywordHistorySql kSearchLists = {
    "keyword",
    "delete from Searchkeyword_tbl where keyword=?",
    "insert into Searchkeyword_tbl (keyword) values (?)",
    "select * from Searchkeyword_tbl order by id desc",
    "select * from Searchkeyword_tbl order by id",
    "delete from Searchkeyword_tbl",
};

}  // namespace

KeywordHistoryStore KeywordHistoryStore::typed_keywords(CppSQLite3DB& db) {
    return KeywordHistoryStore(db, kTyped);
}

KeywordHistoryStore KeywordHistoryStore::search_lists(CppSQLite3DB& db) {
    return KeywordHistoryStore(db, kSearchLists);
}

void KeywordHistoryStore::remember(std::string_view keyword) {
    if (keyword.empty()) return;
    Savepoint group(db_);
    // The match is on the exact text, so "Abc" and "abc" stay two separate entries.
    db_.exec_dml(sql_.remove, {keyword});
    db_.exec_dml(sql_.insert, {keyword});
    group.commit();
}

std::vector<std::string> KeywordHistoryStore::list(std::string_view select) const {
    std::vector<std::string> keywords;
    for (CppSQLite3Query q = db_.exec_query(select); !q.eof(); q.next_row()) {
        keywords.push_back(q.get_string_field(sql_.column));
    }
    return keywords;
}

std::vector<std::string> KeywordHistoryStore::newest_first() const {
    return list(sql_.newest_first);
}

std::vector<std::string> KeywordHistoryStore::oldest_first() const {
    return list(sql_.oldest_first);
}

std::optional<std::string> KeywordHistoryStore::newest() const {
    // Reads just the first row of the descending query instead of building the whole list.
    CppSQLite3Query q = db_.exec_query(sql_.newest_first);
    if (q.eof()) return std::nullopt;
    return q.get_string_field(sql_.column);
}

void KeywordHistoryStore::clear() { db_.exec_dml(sql_.clear); }

}  // namespace kemo
