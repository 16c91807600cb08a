#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kemo {

// Shortens a text for a menu: when its GBK form is longer than `max_bytes`, keeps the
// longest leading run of whole characters that fits in `max_bytes` GBK bytes and
// appends "..."; otherwise returns it unchanged.
std::string ellipsize(std::string_view utf8, std::size_t max_bytes);

}  // namespace kemo
