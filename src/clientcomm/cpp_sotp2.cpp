#include "cpp_sotp2.h"

#include "decimal.h"
#include "sotp_vocabulary.h"
#include "text/gbk.h"

namespace kemo {
namespace {

std::string_view skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return text.substr(i);
}

bool take_prefix(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

bool is_ascii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The UTF-8 form of GBK bytes: ASCII is both, and is read where it lies.
std::string_view as_utf8(std::string_view gbk, std::string& converted) {
    if (is_ascii(gbk)) return gbk;
    converted = gbk_to_utf8(gbk).text;
    return converted;
}

}  // namespace

void CPPSotp2::reset() {
    method_ = SotpMethod::Call;
    has_result_ = false;
    result_ = 0;
    sign_ = 0;
    sid_.clear();
    // The parameters' storage is kept for the next parse.
    received_ = parameters_.take_all();
}

bool CPPSotp2::parse(std::string_view wire_text) {
    reset();
    // The payload is handed on as a NUL-terminated text: a NUL inside ends it.
    const std::string_view text = wire_text.substr(0, wire_text.find('\0'));

    const std::size_t version_at = text.find(kSotpVersion);
    if (version_at == std::string_view::npos) return false;

    // A prefix test in this order: a first word that merely begins with CALL is CALL.
    std::string_view start = skip_blanks(text);
    if (start.starts_with(method::kCall)) {
        method_ = SotpMethod::Call;
    } else if (start.starts_with(method::kOpen)) {
        method_ = SotpMethod::Open;
    } else if (start.starts_with(method::kClose)) {
        method_ = SotpMethod::Close;
    } else if (start.starts_with(method::kActive)) {
        method_ = SotpMethod::Active;
    } else {
        return false;
    }

    const std::size_t first_lf = text.find('\n', version_at);
    if (first_lf == std::string_view::npos) return false;
    // The result field starts after "SOTP/2.0" and one separator character.
    const std::size_t result_at = version_at + kSotpVersion.size() + 1;
    if (result_at < first_lf) {
        has_result_ = true;
        result_ = parse_int32(text.substr(result_at, first_lf - result_at));
    }

    // Collected first and added under one lock of the map. The parameters of the last
    // parse are refilled in place: a message object parsed again and again (the
    // dispatcher's) allocates only for values longer than before.
    std::vector<cgcParameter>& received = received_;
    std::size_t used = 0;
    std::string name_utf8, value_utf8;
    std::size_t pos = first_lf;
    while (pos < text.size() && text[pos] == '\n') {
        const std::size_t line_at = pos + 1;
        const std::size_t line_end = text.find('\n', line_at);
        if (line_end == std::string_view::npos) break;  // an unterminated line is not read
        pos = line_end;
        std::string_view line = skip_blanks(text.substr(line_at, line_end - line_at));

        if (take_prefix(line, "Sign: ")) {
            sign_ = parse_int32(line);
        } else if (take_prefix(line, "Sid: ")) {
            sid_ = gbk_to_utf8(line).text;
        } else if (take_prefix(line, "Pv: ")) {
            const std::size_t type_at = line.find(";pt=");
            if (type_at == std::string_view::npos) continue;
            const std::size_t length_at = line.find(";pl=", type_at + 4);
            if (length_at == std::string_view::npos) continue;
            const std::string_view name = line.substr(0, type_at);
            const std::string_view type = line.substr(type_at + 4, length_at - type_at - 4);
            const std::int32_t length = parse_int32(line.substr(length_at + 4));
            const std::size_t value_at = line_end + 1;
            // A negative length, or one that runs past the text, ends the parse here.
            if (length < 0 || static_cast<std::size_t>(length) > text.size() - value_at) break;
            const std::string_view name_text = as_utf8(name, name_utf8);
            const std::string_view value_text = as_utf8(text.substr(value_at, length), value_utf8);
            const ParameterType parameter_type = parameter_type_from_name(type);
            if (used < received.size()) {
                received[used].assign(name_text, value_text, parameter_type);
            } else {
                received.emplace_back(std::string(), std::string());
                received.back().assign(name_text, value_text, parameter_type);
            }
            ++used;
            // The byte after the value must be the sender's LF; anything else ends the loop.
            pos = value_at + static_cast<std::size_t>(length);
        }
    }
    received.erase(received.begin() + static_cast<std::ptrdiff_t>(used), received.end());
    parameters_.add_all(std::move(received));
    received.clear();
    return true;
}

}  // namespace kemo
