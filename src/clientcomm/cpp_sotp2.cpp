#include "cpp_sotp2.h"

#include <algorithm>
#include <cstring>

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

// Prefixes are literals: their length is known here, and the compiler compares them
// in place instead of calling memcmp for each line.
template <std::size_t N>
bool take_prefix(std::string_view& text, const char (&prefix)[N]) {
    constexpr std::size_t n = N - 1;
    if (text.size() < n || std::memcmp(text.data(), prefix, n) != 0) return false;
    text.remove_prefix(n);
    return true;
}

// Map order: bytes compared as unsigned, a prefix first. Names are short and mostly
// differ in their first bytes, so a loop beats a call to memcmp.
bool name_less(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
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

std::uint32_t u32(std::size_t n) { return static_cast<std::uint32_t>(n); }

}  // namespace

CPPSotp2::CPPSotp2(const CPPSotp2& other)
    : method_(other.method_),
      has_result_(other.has_result_),
      result_(other.result_),
      sign_(other.sign_),
      sid_(other.sid_),
      text_(other.text_),
      names_(other.names_),
      fields_(other.fields_) {}

CPPSotp2& CPPSotp2::operator=(const CPPSotp2& other) {
    if (this == &other) return *this;
    reset();
    method_ = other.method_;
    has_result_ = other.has_result_;
    result_ = other.result_;
    sign_ = other.sign_;
    sid_ = other.sid_;
    text_ = other.text_;
    names_ = other.names_;
    fields_ = other.fields_;
    return *this;
}

void CPPSotp2::reset() {
    method_ = SotpMethod::Call;
    has_result_ = false;
    result_ = 0;
    sign_ = 0;
    sid_.clear();
    text_.clear();
    names_.clear();
    fields_.clear();
    std::lock_guard lock(map_mutex_);
    if (map_built_) map_.clear();
    map_built_ = false;
}

bool CPPSotp2::parse(std::string_view wire_text) {
    reset();
    // The payload is handed on as a NUL-terminated text: a NUL inside ends it.
    text_.assign(wire_text.substr(0, wire_text.find('\0')));
    const std::string_view text = text_;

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

    std::size_t pos = first_lf;
    while (pos < text.size() && text[pos] == '\n') {
        const std::size_t line_at = pos + 1;
        const std::size_t line_end = text.find('\n', line_at);
        if (line_end == std::string_view::npos) break;  // an unterminated line is not read
        pos = line_end;
        std::string_view line = skip_blanks(text.substr(line_at, line_end - line_at));

        // The three prefixes exclude each other; parameter blocks are the common case.
        if (take_prefix(line, "Pv: ")) {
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
            Field field;
            if (is_ascii(name)) {
                field.name_at = u32(static_cast<std::size_t>(name.data() - text.data()));
            } else {
                field.converted_name = true;
                field.name_at = u32(names_.size());
                names_ += gbk_to_utf8(name).text;
            }
            field.name_size =
                u32(field.converted_name ? names_.size() - field.name_at : name.size());
            field.value_at = u32(value_at);
            field.value_size = u32(static_cast<std::size_t>(length));
            field.type = parameter_type_from_name(type);
            fields_.push_back(field);
            // The byte after the value must be the sender's LF; anything else ends the loop.
            pos = value_at + static_cast<std::size_t>(length);
        } else if (take_prefix(line, "Sign: ")) {
            sign_ = parse_int32(line);
        } else if (take_prefix(line, "Sid: ")) {
            sid_ = gbk_to_utf8(line).text;
        }
    }
    // Map order: by name as unsigned bytes, equal names in arrival order. Senders write
    // parameters in that order, so the sort is usually skipped.
    const auto by_name = [this](const Field& a, const Field& b) {
        return name_less(name_of(a), name_of(b));
    };
    if (!std::is_sorted(fields_.begin(), fields_.end(), by_name)) {
        std::stable_sort(fields_.begin(), fields_.end(), by_name);
    }
    return true;
}

std::string_view CPPSotp2::name_of(const Field& field) const {
    return std::string_view(field.converted_name ? names_ : text_)
        .substr(field.name_at, field.name_size);
}

const CPPSotp2::Field* CPPSotp2::find(std::string_view name) const {
    auto at = std::lower_bound(
        fields_.begin(), fields_.end(), name,
        [this](const Field& f, std::string_view n) { return name_less(name_of(f), n); });
    if (at == fields_.end() || !same_name(name_of(*at), name)) return nullptr;
    return &*at;
}

cgcParameter CPPSotp2::make_parameter(const Field& field) const {
    std::string converted;
    const std::string_view value =
        as_utf8(std::string_view(text_).substr(field.value_at, field.value_size), converted);
    cgcParameter parameter{std::string(), std::string()};
    parameter.assign(name_of(field), value, field.type);
    return parameter;
}

std::string CPPSotp2::get_string(std::string_view name) const {
    const Field* field = find(name);
    if (!field) return std::string();
    if (field->type != ParameterType::String) return make_parameter(*field).as_string();
    // A string reads as its own text: converted straight into the result.
    const std::string_view value =
        std::string_view(text_).substr(field->value_at, field->value_size);
    return is_ascii(value) ? std::string(value) : gbk_to_utf8(value).text;
}

const cgcParameterMap& CPPSotp2::parameters() const {
    std::lock_guard lock(map_mutex_);
    if (!map_built_) {
        std::vector<cgcParameter> all;
        all.reserve(fields_.size());
        for (const Field& field : fields_) all.push_back(make_parameter(field));
        map_.clear();
        map_.add_all(std::move(all));
        map_built_ = true;
    }
    return map_;
}

}  // namespace kemo
