#pragma once
// The word lists' constant tables (defined in keyword_data.cpp); CKeyWordList reads them.

#include <array>
#include <cstddef>
#include <string_view>

namespace kemo::keyword_data {

inline constexpr std::size_t kPhraseRowCount = 12;
inline constexpr std::size_t kGoodsRowCount = 10;

// Rows "category|word$word$...$".
extern const std::array<std::string_view, kPhraseRowCount> kPhraseRows;
extern const std::array<std::string_view, kGoodsRowCount> kGoodsRows;

// The publish window's drop-down entries, separated by ";".
extern const std::string_view kPriceUnits;  // "priceunit"
extern const std::string_view kCarTypes;    // "cartypelist"
extern const std::string_view kCarLengths;  // "carlonglist"
extern const std::string_view kGoodsTypes;  // "goodslist"

}  // namespace kemo::keyword_data
