#include "gbk.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace kemo {
namespace {

// One conversion descriptor per direction and thread: opening one costs far more
// than a typical conversion.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~IconvHandle() { iconv_close(cd_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    iconv_t get() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return cd_;
    }

private:
    iconv_t cd_;
};

bool is_ascii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Runs iconv over `in`; on a byte sequence it cannot convert, calls `skip`, which
// returns how many input bytes to pass over, and appends `replacement`.
template <typename Skip>
Conversion convert(iconv_t cd, std::string_view in, std::string_view replacement, Skip skip) {
    Conversion result;
    result.text.reserve(in.size() + in.size() / 2 + 8);
    char buffer[1024];
    char* in_ptr = const_cast<char*>(in.data());
    size_t in_left = in.size();
    while (in_left > 0) {
        char* out_ptr = buffer;
        size_t out_left = sizeof buffer;
        size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
        int err = errno;
        result.text.append(buffer, static_cast<size_t>(out_ptr - buffer));
        if (rc != static_cast<size_t>(-1)) break;
        if (err == E2BIG) continue;
        // EILSEQ (cannot convert) or EINVAL (truncated at the end): replace and go on.
        size_t n = skip(std::string_view(in_ptr, in_left));
        if (n == 0 || n > in_left) n = in_left;
        in_ptr += n;
        in_left -= n;
        result.text.append(replacement);
        ++result.failures;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return result;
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
        code_point = 0xFFFD;
        return 1;
    }
    // A truncated or broken sequence is one invalid character: the lead byte with
    // the continuation bytes that follow it.
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) {
            code_point = 0xFFFD;
            return i;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        code_point = 0xFFFD;
        return 1;
    }
    code_point = cp;
    return length;
}

Conversion utf8_to_gbk(std::string_view utf8) {
    if (is_ascii(utf8)) return {std::string(utf8), 0};
    thread_local IconvHandle handle("GBK", "UTF-8");
    return convert(handle.get(), utf8, "?", [](std::string_view rest) {
        char32_t ignored;
        return decode_utf8_char(rest, 0, ignored);
    });
}

Conversion gbk_to_utf8(std::string_view gbk) {
    if (is_ascii(gbk)) return {std::string(gbk), 0};
    thread_local IconvHandle handle("UTF-8", "GB18030");
    return convert(handle.get(), gbk, "\xEF\xBF\xBD", [](std::string_view) { return 1; });
}

std::size_t gbk_width(std::string_view utf8) {
    if (is_ascii(utf8)) return utf8.size();
    return utf8_to_gbk(utf8).text.size();
}

std::size_t gbk_char_width(char32_t code_point) {
    if (code_point < 0x80) return 1;
    char utf8[4];
    std::size_t n;
    if (code_point < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (code_point >> 6));
        utf8[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        n = 2;
    } else if (code_point < 0x10000) {
        utf8[0] = static_cast<char>(0xE0 | (code_point >> 12));
        utf8[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        n = 3;
    } else {
        utf8[0] = static_cast<char>(0xF0 | (code_point >> 18));
        utf8[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        utf8[3] = static_cast<char>(0x80 | (code_point & 0x3F));
        n = 4;
    }
    return utf8_to_gbk(std::string_view(utf8, n)).text.size();
}

}  // namespace kemo
