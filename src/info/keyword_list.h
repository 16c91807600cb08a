#pragma once
// CKeyWordList: the ready-made words offered while composing a notice or an advanced
// search. Two lists of rows "category|word$word$...$": the phrase list (common phrases,
// characters, goods and vehicle categories, lengths, units, prices) and the goods list
// (words of some of those categories). A window may append rows of its own to the phrase
// list, such as the account's local feature keywords under "地方特色关键字".
//
// Building one allocates nothing: the built-in rows are constant data read in place, and
// only rows added with add_row are stored.

#include <string>
#include <string_view>
#include <vector>

namespace kemo {

class CKeyWordList {
  public:
    // The category of the row built from the account's local feature keywords.
    static constexpr std::string_view kLocalKeywordCategory = "地方特色关键字";

    CKeyWordList() noexcept = default;

    // Appends the words of the first phrase row that contains category + "|" to `out`
    // ("其它|" is not found in "其它车型|", "常用短语|" not in "常用短语2|"). Does nothing at
    // all when `category` is empty; otherwise empties `out` first when `clear` is set. An
    // unknown category leaves `out` as it is after that.
    void get_phrases(std::string_view category, std::vector<std::string>& out, bool clear) const;

    // The same over the goods list.
    void get_goods(std::string_view category, std::vector<std::string>& out, bool clear) const;

    // Appends a row to the end of the phrase list.
    void add_row(std::string row);

    // The row for the account's local feature keywords: every "," and ";" becomes "$", a
    // "$" is appended unless the text is empty or already ends with one, and
    // "地方特色关键字|" goes in front. "a,b;c" gives "地方特色关键字|a$b$c$"; the empty text
    // gives "地方特色关键字|".
    static std::string local_keyword_row(std::string_view local_keyword);

    // Splits a ";"-separated list at every ";", keeping the pieces in order (an empty piece
    // between two ";" is kept). The empty text has no entries.
    static std::vector<std::string> split_list(std::string_view text);

    // The entries of a publish-window drop-down list: a single blank, then the entries of
    // `text` as split_list gives them.
    static std::vector<std::string> drop_down_entries(std::string_view text);

    // The ";"-separated entries of the publish window's list control "priceunit",
    // "cartypelist", "carlonglist" or "goodslist"; empty for any other name.
    static std::string_view publish_list(std::string_view control) noexcept;

  private:
    std::vector<std::string> added_rows_;
};

}  // namespace kemo
