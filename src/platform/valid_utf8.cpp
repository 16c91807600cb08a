#include "platform/valid_utf8.h"

#include "text/gbk.h"

namespace kemo {

bool is_valid_utf8(std::string_view text) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        const std::size_t length = decode_utf8_char(text, pos, cp);
        // The decoder reports a broken sequence as U+FFFD; only the three bytes
        // EF BF BD are that character itself.
        if (cp == kReplacement && text.substr(pos, length) != "\xEF\xBF\xBD") return false;
        pos += length;
    }
    return true;
}

}  // namespace kemo
