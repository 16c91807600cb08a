#pragma once

#include <cstdint>
#include <string_view>

namespace kemo {

// The protocol's decimal reading: skip leading white space, an optional sign, then
// digits up to the first non-digit; no digits gives 0; a value beyond the 32-bit
// range is clamped to it.
std::int32_t parse_int32(std::string_view text);

// Floating-point reading of the leading part of a text (white space skipped); no
// number gives 0.0. Independent of the process locale.
double parse_double(std::string_view text);

}  // namespace kemo
