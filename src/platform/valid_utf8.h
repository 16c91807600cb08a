#pragma once

#include <string_view>

namespace kemo {

// True when `text` is well-formed UTF-8: no stray continuation bytes, no truncated,
// overlong or surrogate sequences, nothing above U+10FFFF. An encoded U+FFFD is valid.
bool is_valid_utf8(std::string_view text);

}  // namespace kemo
