/*
 * Copies a row's items into owned strings that outlive the row.
 */
#include "info/list_row.h"

namespace kemo {

void append_row_items(std::string_view row, std::vector<std::string>& out) {
    for_each_row_item(row, [&out](std::string_view item) { out.emplace_back(item); });
}

}  // namespace kemo
