/*
 * Picks the Cid, Api and App lines out of a request's text with a single pass over its lines. The
 * first line is passed over, and reading stops at a NUL, at the first "Pv: " line or at a line
 * without a closing newline. Fields whose line does not appear keep their defaults.
 */
#include "request_header.h"

#include "text/gbk.h"

namespace kemo {
namespace {

std::int32_t decimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so the 64-bit value cannot overflow. A number above 2147483647
        // gives 0, as does text without digits; "12ab" gives 12.
        if (value > INT32_MAX) return 0;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

RequestHeader RequestHeader::read(std::string_view text) {
    RequestHeader header;
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::size_t pos = text.find('\n');
    while (pos != std::string_view::npos && pos + 1 < text.size()) {
        std::size_t start = pos + 1;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.starts_with("Pv: ")) break;  // parameters follow; values may hold anything
        if (line.starts_with("Cid: ")) {
            header.cid = decimal(line.substr(5));
        } else if (line.starts_with("Api: ")) {
            header.api = gbk_to_utf8(line.substr(5)).text;
        } else if (line.starts_with("App: ")) {
            header.app = gbk_to_utf8(line.substr(5)).text;
            header.has_app = true;
        }
        pos = end;
    }
    return header;
}

}  // namespace kemo
