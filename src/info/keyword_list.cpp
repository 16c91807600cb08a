/*
 * Finds words by category in rows of constant text and in rows a caller has added, and cuts
 * ";"-separated lists into drop-down entries. A lookup scans the rows in order, stops at the first
 * one holding the category, and leaves it to append_row_items to copy the words out. The object's
 * one piece of state is added_rows_, so a row built by local_keyword_row can be found only after
 * add_row has stored it.
 */
#include "info/keyword_list.h"

#include <algorithm>

#include "info/keyword_data.h"
#include "info/list_row.h"

namespace kemo {
namespace {

// True when `row` contains `category` directly followed by "|".
bool row_has_category(std::string_view row, std::string_view category) {
    // A hit not followed by "|" is passed over and the search resumes one byte on: "常用短语" is found
    // at 0 in "常用短语2|", but the next byte is "2".
    for (std::size_t pos = row.find(category); pos != std::string_view::npos;
         pos = row.find(category, pos + 1)) {
        const std::size_t after = pos + category.size();
        if (after < row.size() && row[after] == '|') return true;
    }
    return false;
}

// Looks the category up in the rows in order; returns whether a row was found.
template <typename Rows>
bool append_first_match(const Rows& rows, std::string_view category,
                        std::vector<std::string>& out) {
    for (std::string_view row : rows) {
        if (row_has_category(row, category)) {
            append_row_items(row, out);
            return true;
        }
    }
    return false;
}

}  // namespace

void CKeyWordList::get_phrases(std::string_view category, std::vector<std::string>& out,
                               bool clear) const {
    if (category.empty()) return;
    if (clear) out.clear();
    // Built-in rows come first, so an added row is reached only when no built-in row has the
    // category.
    if (!append_first_match(keyword_data::kPhraseRows, category, out)) {
        append_first_match(added_rows_, category, out);
    }
}

void CKeyWordList::get_goods(std::string_view category, std::vector<std::string>& out,
                             bool clear) const {
    if (category.empty()) return;
    if (clear) out.clear();
    append_first_match(keyword_data::kGoodsRows, category, out);
}

void CKeyWordList::add_row(std::string row) { added_rows_.push_back(std::move(row)); }

std::string CKeyWordList::local_keyword_row(std::string_view local_keyword) {
    std::string row;
    row.reserve(kLocalKeywordCategory.size() + 1 + local_keyword.size() + 1);
    row.append(kLocalKeywordCategory).push_back('|');
    for (char c : local_keyword) row.push_back(c == ',' || c == ';' ? '$' : c);
    // The emptiness test keeps "$" off a bare "地方特色关键字|", where it would make one empty item.
    if (!local_keyword.empty() && row.back() != '$') row.push_back('$');
    return row;
}

std::vector<std::string> CKeyWordList::split_list(std::string_view text) {
    std::vector<std::string> entries;
    // Without this return the loop would yield one empty entry for the empty text.
    if (text.empty()) return entries;
    entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ';')) + 1);
    for (std::size_t pos = 0;;) {
        const std::size_t end = text.find(';', pos);
        // The last piece runs to the end of the text, so "a;" gives "a" and an empty entry.
        entries.emplace_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return entries;
}

std::vector<std::string> CKeyWordList::drop_down_entries(std::string_view text) {
    std::vector<std::string> entries{" "};
    for (std::string& entry : split_list(text)) entries.push_back(std::move(entry));
    return entries;
}

std::string_view CKeyWordList::publish_list(std::string_view control) noexcept {
    if (control == "priceunit") return keyword_data::kPriceUnits;
    if (control == "cartypelist") return keyword_data::kCarTypes;
    if (control == "carlonglist") return keyword_data::kCarLengths;
    if (control == "goodslist") return keyword_data::kGoodsTypes;
    return {};
}

}  // namespace kemo
