#pragma once
// The texts of a search as the windows read and show them: keyword boxes normalised to
// one separator, and the one-line descriptions of a stored search in the managers and
// menus.

#include <string>
#include <string_view>

namespace kemo {

// What the keyword separators of a box become: "|" (any one of the words), "+" (all of
// them) or "," (a list of cities).
enum class KeywordJoin { Bars, Pluses, Commas };

// Replaces every separator of a keyword box (";", "；", ",", "，" and the blank) with the
// character of `join`; for Commas the ASCII "," stays as it is. Runs of separators are
// kept, not collapsed (the server ignores empty pieces).
std::string normalise_keywords(std::string_view text, KeywordJoin join);

// "在[city]中搜索[key1]+[key2]" with "," and ";" of key1 shown as "|" and of key2 as "+"
// (the managers' lists).
std::string search_condition_text(std::string_view city, std::string_view key1,
                                  std::string_view key2);

// The saved-search menu's item `number`: "n.在[city]中搜索[key1]+[key2]", each value first
// cut to 20 GBK bytes with "...", the keys then shown as in search_condition_text.
std::string saved_search_item_text(int number, std::string_view city, std::string_view key1,
                                   std::string_view key2);

// A history menu item: "[city] key1" and ",key2" when key2 is not empty, each value cut
// to 20 GBK bytes with "...".
std::string history_item_text(std::string_view city, std::string_view key1, std::string_view key2);

}  // namespace kemo
