#pragma once
// Conversion between the program's UTF-8 text and the GBK bytes of the SOTP wire.
//
// Every rule that counts bytes (parameter lengths, cuts, "double-byte characters")
// measures the GBK form through these helpers, so the counting lives in one place.

#include <cstddef>
#include <string>
#include <string_view>

namespace kemo {

// The converted text and how many characters could not be converted. A character
// that cannot be converted is replaced (by '?' towards GBK, by U+FFFD towards UTF-8)
// and counted, never dropped silently.
struct Conversion {
    std::string text;
    std::size_t failures = 0;
    bool ok() const { return failures == 0; }
};

// UTF-8 to GBK. Characters GBK lacks, and invalid UTF-8 sequences, become '?'.
Conversion utf8_to_gbk(std::string_view utf8);

// GBK (read as GB18030, its superset) to UTF-8. Invalid or truncated sequences
// become U+FFFD.
Conversion gbk_to_utf8(std::string_view gbk);

// Length in bytes of the GBK form of a UTF-8 text (the length utf8_to_gbk produces).
std::size_t gbk_width(std::string_view utf8);

// GBK width of one Unicode code point: 1 for ASCII, 2 for a character GBK carries,
// 1 for one it lacks (it is written as '?').
std::size_t gbk_char_width(char32_t code_point);

// Decodes the UTF-8 character at `pos`; returns its length in bytes (at least 1)
// and stores the code point, or U+FFFD for an invalid sequence.
std::size_t decode_utf8_char(std::string_view text, std::size_t pos, char32_t& code_point);

}  // namespace kemo
