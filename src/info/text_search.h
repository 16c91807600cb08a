#pragma once

#include <cstddef>
#include <string_view>

namespace kemo {

// The position of the first occurrence of `needle` in `text`, exactly as
// std::string_view::find gives it, but faster on Chinese text: it scans for the needle's
// last byte, which in UTF-8 is usually a continuation byte and thus far rarer than the
// few lead bytes every character of the table starts with.
std::size_t find_text(std::string_view text, std::string_view needle) noexcept;

}  // namespace kemo
