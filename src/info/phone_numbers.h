#pragma once
// The telephone numbers of a notice's phone text, as the call menu offers them: runs of
// digits and "-" of at least six bytes, from a text of at least seven GBK bytes.

#include <string>
#include <string_view>
#include <vector>

namespace kemo {

// The numbers in `phone_text`, in order, each with its dashes; none when the text is
// shorter than seven GBK bytes.
std::vector<std::string> extract_phone_numbers(std::string_view phone_text);

// What is dialled for a number: the number without its dashes.
std::string dial_digits(std::string_view number);

}  // namespace kemo
