#include "gbk.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace kemo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The conversion tables are read off iconv once, on first use: a table lookup is
// about a hundred times cheaper than an iconv call per value, and the parser
// converts every value of every received notice.
struct GbkTables {
    // GB18030 double-byte code (lead << 8 | trail) -> code point; 0 where unmapped.
    std::array<char16_t, 65536> decode{};
    // BMP code point -> GBK double-byte code; 0 where GBK lacks the character.
    std::array<std::uint16_t, 65536> encode{};
};

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts `in` completely to one UTF-32 code point; 0 when it does not convert
    // to exactly one.
    char32_t to_code_point(const char* in, std::size_t length) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in_ptr = const_cast<char*>(in);
        std::size_t in_left = length;
        char32_t out[2] = {0, 0};
        char* out_ptr = reinterpret_cast<char*>(out);
        std::size_t out_left = sizeof out;
        if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
            in_left != 0 || out_left != sizeof(char32_t)) {
            return 0;
        }
        return out[0];
    }

    // Converts bytes in one go; false when any of them do not convert.
    bool convert(const char* in, std::size_t length, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in_ptr = const_cast<char*>(in);
        std::size_t in_left = length;
        char buffer[64];
        char* out_ptr = buffer;
        std::size_t out_left = sizeof buffer;
        if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
            return false;
        }
        out.append(buffer, sizeof buffer - out_left);
        return in_left == 0;
    }

  private:
    iconv_t cd_;
};

bool is_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

std::unique_ptr<GbkTables> build_tables() {
    auto tables = std::make_unique<GbkTables>();
    Iconv from_gb18030("UTF-32LE", "GB18030");
    Iconv from_gbk("UTF-32LE", "GBK");
    Iconv to_gbk("GBK", "UTF-32LE");
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (!is_trail_byte(static_cast<unsigned char>(trail))) continue;
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
            char32_t cp = from_gb18030.to_code_point(bytes, 2);
            if (cp > 0 && cp < 0x10000) tables->decode[code] = static_cast<char16_t>(cp);

            char32_t gbk_cp = from_gbk.to_code_point(bytes, 2);
            if (gbk_cp == 0 || gbk_cp >= 0x10000) continue;
            std::uint16_t& slot = tables->encode[gbk_cp];
            if (slot == 0) {
                slot = code;
            } else {
                // Two codes for one character: keep the one the encoder writes.
                std::string encoded;
                if (to_gbk.convert(reinterpret_cast<const char*>(&gbk_cp), 4, encoded) &&
                    encoded.size() == 2) {
                    slot = static_cast<std::uint16_t>(static_cast<unsigned char>(encoded[0]) << 8 |
                                                      static_cast<unsigned char>(encoded[1]));
                }
            }
        }
    }
    return tables;
}

const GbkTables& tables() {
    static std::once_flag once;
    static std::unique_ptr<GbkTables> instance;
    std::call_once(once, [] { instance = build_tables(); });
    return *instance;
}

bool is_ascii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Writes the UTF-8 form of `cp` at `out` (room for four bytes) and returns the
// position after it. The converters write through a pointer into a string sized
// for the worst case: appending byte by byte cost half of a notice's parsing.
char* put_utf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// GB18030's four-byte sequences (characters outside GBK) are rare on the wire;
// they go through iconv one at a time.
char32_t decode_four_byte(std::string_view four) {
    thread_local Iconv converter("UTF-32LE", "GB18030");
    return converter.to_code_point(four.data(), 4);
}

}  // namespace

std::size_t decode_utf8_char(std::string_view text, std::size_t pos, char32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    std::size_t length;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        code_point = kReplacement;
        return 1;
    }
    // A truncated or broken sequence is one invalid character: the lead byte with
    // the continuation bytes that follow it.
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) {
            code_point = kReplacement;
            return i;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        code_point = kReplacement;
        return 1;
    }
    code_point = cp;
    return length;
}

Conversion utf8_to_gbk(std::string_view utf8) {
    if (is_ascii(utf8)) return {std::string(utf8), 0};
    const GbkTables& t = tables();
    Conversion result;
    // Every UTF-8 character becomes at most as many GBK bytes as it has.
    result.text.resize(utf8.size());
    char* out = result.text.data();
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp;
        std::size_t length = decode_utf8_char(utf8, pos, cp);
        pos += length;
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
            continue;
        }
        std::uint16_t code = cp < 0x10000 ? t.encode[cp] : 0;
        if (code == 0) {
            *out++ = '?';
            ++result.failures;
            continue;
        }
        *out++ = static_cast<char>(code >> 8);
        *out++ = static_cast<char>(code & 0xFF);
    }
    result.text.resize(static_cast<std::size_t>(out - result.text.data()));
    return result;
}

Conversion gbk_to_utf8(std::string_view gbk) {
    if (is_ascii(gbk)) return {std::string(gbk), 0};
    const GbkTables& t = tables();
    Conversion result;
    // The longest growth is a lone invalid byte written as U+FFFD: three bytes
    // for one. Double-byte characters take at most three, four-byte ones four.
    // The text is written into a per-thread scratch area and copied out at its
    // exact size, so that kept values carry no spare capacity.
    // Large texts (rare: whole pages) get their own area rather than growing the
    // thread's for good.
    constexpr std::size_t kScratchLimit = 64 * 1024;
    thread_local std::string scratch;
    std::string large;
    std::string& area = gbk.size() * 3 <= kScratchLimit ? scratch : large;
    if (area.size() < gbk.size() * 3) area.resize(gbk.size() * 3);
    char* const begin = area.data();
    char* out = begin;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(gbk[i]); };
    for (std::size_t pos = 0; pos < gbk.size();) {
        unsigned char lead = byte(pos);
        if (lead < 0x80) {
            *out++ = static_cast<char>(lead);
            ++pos;
            continue;
        }
        char32_t cp = 0;
        std::size_t length = 1;
        if (lead <= 0xFE && lead != 0x80 && pos + 1 < gbk.size()) {
            unsigned char second = byte(pos + 1);
            if (second >= 0x30 && second <= 0x39) {
                if (pos + 3 < gbk.size()) {
                    cp = decode_four_byte(gbk.substr(pos, 4));
                    if (cp != 0) length = 4;
                }
            } else if (is_trail_byte(second)) {
                cp = t.decode[lead << 8 | second];
                length = 2;
            }
        }
        if (cp == 0) {
            cp = kReplacement;
            ++result.failures;
        }
        out = put_utf8(out, cp);
        pos += length;
    }
    result.text.assign(begin, static_cast<std::size_t>(out - begin));
    return result;
}

std::size_t gbk_width(std::string_view utf8) {
    if (is_ascii(utf8)) return utf8.size();
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp;
        pos += decode_utf8_char(utf8, pos, cp);
        width += gbk_char_width(cp);
    }
    return width;
}

std::size_t gbk_char_width(char32_t code_point) {
    if (code_point < 0x80) return 1;
    if (code_point >= 0x10000) return 1;  // written as '?'
    return tables().encode[code_point] != 0 ? 2 : 1;
}

}  // namespace kemo
