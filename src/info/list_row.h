#pragma once
// Rows of the built-in lists: a key, "|", then every item followed by "$", as in
// "宁夏|银川$石嘴山$吴忠$固原$中卫$". The region catalogue and the word lists share this form.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

// The text before the first "|"; the empty text when the row has no "|".
constexpr std::string_view row_key(std::string_view row) noexcept {
    const std::size_t bar = row.find('|');
    return bar == std::string_view::npos ? std::string_view{} : row.substr(0, bar);
}

// Calls `visit` with every item of the row in order: the pieces between the first "|" and
// each following "$" (a row without "|" is read from its start). Text after the last "$"
// is not an item; an empty piece ("$$") is an empty item.
template <typename Visit>
constexpr void for_each_row_item(std::string_view row, Visit&& visit) {
    const std::size_t bar = row.find('|');
    std::size_t pos = bar == std::string_view::npos ? 0 : bar + 1;
    for (std::size_t end = row.find('$', pos); end != std::string_view::npos;
         end = row.find('$', pos)) {
        visit(row.substr(pos, end - pos));
        pos = end + 1;
    }
}

constexpr std::size_t row_item_count(std::string_view row) noexcept {
    std::size_t count = 0;
    for_each_row_item(row, [&count](std::string_view) { ++count; });
    return count;
}

// Appends the row's items to `out`, in order.
void append_row_items(std::string_view row, std::vector<std::string>& out);

}  // namespace kemo
