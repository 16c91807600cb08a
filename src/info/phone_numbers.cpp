/*
 * Finds telephone numbers in free text by splitting it at the bytes that are neither digits nor
 * dashes, and strips the dashes for dialling.
 */
#include "info/phone_numbers.h"

#include "text/gbk.h"

namespace kemo {
namespace {

constexpr std::size_t kMinTextBytes = 7;
// Dashes count too, so "12-345" is just long enough.
constexpr std::size_t kMinNumberBytes = 6;

bool in_number(char c) { return (c >= '0' && c <= '9') || c == '-'; }

}  // namespace

std::vector<std::string> extract_phone_numbers(std::string_view phone_text) {
    std::vector<std::string> numbers;
    if (gbk_width(phone_text) < kMinTextBytes) return numbers;
    std::size_t start = 0;
    // Goes one step past the end so that a number ending the text is closed like the others.
    for (std::size_t i = 0; i <= phone_text.size(); ++i) {
        if (i < phone_text.size() && in_number(phone_text[i])) continue;
        // Digits and dashes are single bytes in UTF-8 and in GBK alike.
        if (i - start >= kMinNumberBytes) numbers.emplace_back(phone_text.substr(start, i - start));
        start = i + 1;
    }
    return numbers;
}

std::string dial_digits(std::string_view number) {
    std::string digits;
    for (char c : number) {
        if (c != '-') digits += c;
    }
    return digits;
}

}  // namespace kemo
