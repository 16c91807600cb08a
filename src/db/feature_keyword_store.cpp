/*
 * Keeps a word list whose order rests on the row id alone: the higher the id, the newer the word.
 * Adding therefore deletes and reinserts, while moving a word swaps texts between rows and leaves
 * the ids alone. Both changes group their statements in a Savepoint that is committed as the last
 * step.
 */
#include "db/feature_keyword_store.h"

#include "db/savepoint.h"

namespace kemo {

std::vector<FeatureKeyword> FeatureKeywordStore::newest_first() const {
    std::vector<FeatureKeyword> keywords;
    for (CppSQLite3Query q = db_.exec_query("select * from Featurekeyword_tbl order by id desc");
         !q.eof(); q.next_row()) {
        keywords.push_back({q.get_int_field("id"), q.get_string_field("keyword")});
    }
    return keywords;
}

std::vector<std::string> FeatureKeywordStore::words() const {
    std::vector<std::string> words;
    for (FeatureKeyword& k : newest_first()) words.push_back(std::move(k.keyword));
    return words;
}

bool FeatureKeywordStore::add(std::string_view keyword) {
    if (keyword.empty()) return false;
    Savepoint group(db_);
    // Without this delete a repeated word would be listed twice. With 1 = A and 2 = B, adding A
    // leaves 2 = B and 3 = A, listed as A, B.
    db_.exec_dml("delete from Featurekeyword_tbl where keyword = ?", {keyword});
    db_.exec_dml("insert into Featurekeyword_tbl (keyword) values (?)", {keyword});
    group.commit();
    return true;
}

void FeatureKeywordStore::remove(int id) {
    db_.exec_dml("delete from Featurekeyword_tbl where id = ?", {id});
}

std::optional<std::string> FeatureKeywordStore::keyword_of(int id) const {
    CppSQLite3Query q = db_.exec_query("select * from Featurekeyword_tbl where id=?", {id});
    if (q.eof()) return std::nullopt;
    return q.get_string_field("keyword");
}

bool FeatureKeywordStore::exchange(int first_id, int second_id) {
    Savepoint group(db_);
    // Both texts are read before the first update, which overwrites the second row's.
    const std::optional<std::string> first = keyword_of(first_id);
    const std::optional<std::string> second = keyword_of(second_id);
    if (!first || !second) return false;
    db_.exec_dml("update Featurekeyword_tbl set keyword=? where id=?", {*first, second_id});
    db_.exec_dml("update Featurekeyword_tbl set keyword=? where id=?", {*second, first_id});
    group.commit();
    return true;
}

}  // namespace kemo
