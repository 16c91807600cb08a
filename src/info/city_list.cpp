#include "info/city_list.h"

#include <algorithm>
#include <charconv>

#include "info/list_row.h"
#include "info/text_search.h"

namespace kemo {
namespace {

// Fills `out` with the items of the first row that starts with `name`.
void fill_from_first_row_starting_with(std::span<const std::string_view> rows,
                                       std::string_view name, std::vector<std::string>& out) {
    if (name.empty()) return;
    out.clear();
    for (std::string_view row : rows) {
        if (row.starts_with(name)) {
            append_row_items(row, out);
            return;
        }
    }
}

}  // namespace

void CCityList::get_provinces(std::vector<std::string>& out) const {
    out.clear();
    out.reserve(provinces_.size());
    for (std::string_view row : provinces_) out.emplace_back(row_key(row));
}

void CCityList::get_cities(std::string_view province, std::vector<std::string>& out) const {
    fill_from_first_row_starting_with(provinces_, province, out);
}

void CCityList::get_towns(std::string_view city, std::vector<std::string>& out) const {
    fill_from_first_row_starting_with(cities_, city, out);
}

std::string_view CCityList::find_province(std::string_view city) const noexcept {
    if (city.empty()) return {};
    for (std::string_view row : provinces_) {
        if (find_text(row, city) != std::string_view::npos) return row_key(row);
    }
    return {};
}

std::string_view CCityList::get_area_code(std::string_view name) const noexcept {
    if (name.empty()) return {};
    const std::size_t hit = find_text(area_codes_, name);
    if (hit == std::string_view::npos) return {};
    // From two bytes into the match, walk to the next "$" or the end of the table; the
    // code is everything after the first "#" on the way. Both markers are ASCII and never
    // occur inside a multi-byte character, so starting inside the first character of the
    // name is harmless.
    const std::size_t start = hit + 2;
    if (start >= area_codes_.size()) return {};
    const std::size_t stop = std::min(area_codes_.find('$', start), area_codes_.size());
    const std::size_t hash = area_codes_.find('#', start);
    if (hash == std::string_view::npos || hash >= stop) return {};
    return area_codes_.substr(hash + 1, stop - hash - 1);
}

int CCityList::get_city_id(std::string_view name) const noexcept {
    const std::string_view code = get_area_code(name);
    int id = 0;
    std::from_chars(code.data(), code.data() + code.size(), id);
    return id;
}

}  // namespace kemo
