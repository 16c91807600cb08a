/*
 * Cuts a text by its GBK width while walking it in whole UTF-8 characters.
 */
#include "ellipsize.h"

#include "gbk.h"

namespace kemo {

std::string ellipsize(std::string_view utf8, std::size_t max_bytes) {
    if (gbk_width(utf8) <= max_bytes) return std::string(utf8);
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        std::size_t length = decode_utf8_char(utf8, pos, cp);
        std::size_t width = gbk_char_width(cp);
        // With a limit of 3, "中文" becomes "中...": the second character would make 4. The dots are
        // not counted.
        if (used + width > max_bytes) break;
        used += width;
        pos += length;
    }
    return std::string(utf8.substr(0, pos)) + "...";
}

}  // namespace kemo
