/*
 * Appends pieces of mark-up to a caller's string and shortens text to a limit counted in GBK
 * bytes, although the strings themselves hold UTF-8. The cuts rest on gbk_prefix_length, which
 * finds the byte offset to keep. The append functions hold no state and add at the end, so a line
 * is built by calling them in output order.
 */
#include "info/markup_writer.h"

#include <charconv>

#include "info/markup.h"
#include "info/record_extras.h"
#include "text/gbk.h"

namespace kemo {

std::size_t gbk_prefix_length(std::string_view utf8, std::size_t max_gbk_bytes) {
    // A GBK form is never longer than its UTF-8 form.
    if (utf8.size() <= max_gbk_bytes) return utf8.size();
    std::size_t width = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code_point;
        const std::size_t length = decode_utf8_char(utf8, pos, code_point);
        const std::size_t char_width = gbk_char_width(code_point);
        // Tested before either counter moves, so a character that does not fit is left out whole.
        // With a limit of 3 and two Chinese characters of 3 UTF-8 and 2 GBK bytes each, the loop
        // stops at width 2 and returns 3.
        if (width + char_width > max_gbk_bytes) break;
        width += char_width;
        pos += length;
    }
    return pos;
}

void cut_to_gbk_width(std::string& text, std::size_t max_gbk_bytes) {
    text.resize(gbk_prefix_length(text, max_gbk_bytes));
}

void cut_markup(std::string& text, std::size_t max_gbk_bytes) {
    const std::size_t kept = gbk_prefix_length(text, max_gbk_bytes);
    if (kept == text.size()) return;
    text.resize(kept);
    trim_partial_markup(text);
}

void append_hex_color(std::string& out, std::uint32_t color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[6];
    // Filled from the back because the lowest digit comes off first: 0xFF8000 gives "FF8000".
    for (int i = 5; i >= 0; --i) {
        buffer[i] = kDigits[color & 0xF];
        color >>= 4;
    }
    out.append(buffer, sizeof buffer);
}

void append_int(std::string& out, int value) {
    // An int of 32 bits needs at most 11 characters with its sign, so to_chars cannot run out of
    // room and its error code needs no test.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_font_open(std::string& out, char open, std::string_view face, int size,
                      std::string_view style) {
    out += open;
    out += "f ";
    append_font_face(out, face);
    out += ' ';
    append_int(out, size);
    out += ' ';
    out += style;
    out += open == '<' ? '>' : '}';
}

void append_link_target(std::string& out, std::string_view target) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (char c : target) {
        // Where char is signed, the bytes of a Chinese character are negative and would pass the
        // test for values below 0x20; the unsigned copy keeps them unescaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '>' || byte < 0x20 || byte == 0x7F) {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
}

void append_service_icon_tags(std::string& out, const ServiceIcons& icons) {
    for (const ServiceIcon& icon : icons.icons) {
        std::string picture = "<i service_logo.png 6 ";
        append_int(picture, icon.ico);
        picture += '>';
        if (icon.link) {
            std::string linked = "<a ";
            append_link_target(linked, *icon.link);
            linked += '>';
            linked += picture;
            linked += "</a>";
            // A link that is too long falls through to the bare picture instead of being cut,
            // which would leave a broken target.
            if (linked.size() <= kPieceLimit || gbk_width(linked) <= kPieceLimit) {
                out += linked;
                continue;
            }
        }
        out += picture;
    }
}

}  // namespace kemo
