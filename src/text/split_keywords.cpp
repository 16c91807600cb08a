/*
 * Splits a keyword list by repeatedly cutting the front piece off a view of the remaining text.
 */
#include "split_keywords.h"

namespace kemo {
namespace {

std::string_view strip_spaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::string> split_keywords(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::string_view rest = strip_spaces(text);
    // An empty separator would be found at position 0 each time and the loop would not end.
    if (!separator.empty()) {
        for (auto at = rest.find(separator); at != std::string_view::npos;
             at = rest.find(separator)) {
            // "a ; b;;c" cut at ";" gives "a ", "b" and "c".
            if (at > 0) pieces.emplace_back(rest.substr(0, at));
            rest = strip_spaces(rest.substr(at + separator.size()));
        }
    }
    if (!rest.empty()) pieces.emplace_back(rest);
    return pieces;
}

}  // namespace kemo
