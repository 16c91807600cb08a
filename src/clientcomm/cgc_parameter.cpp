/*
 * Holds one value as a type tag and three slots (integer, double, text) and converts it between
 * types. Text is the common middle form: to_text writes it by the current type, read_number parses
 * it by the wanted one, and set_type, assign and the converting getters build on these two. There
 * is no lock here, so sharing one object between threads needs outside locking.
 */
#include "cgc_parameter.h"

#include <array>
#include <charconv>

#include "decimal.h"

namespace kemo {
namespace {

// Indexed by the numeric value of ParameterType, so the order must match the enum: "pointer" sits
// at index 5 because Pointer is 5.
constexpr std::array<std::string_view, 10> kTypeNames = {
    "int",     "bigint", "time",   "boolean",   "float",
    "pointer", "string", "object", "valueinfo", "vector",
};

// Only "false", "0" and the empty text read as false, compared exactly: "FALSE" and "00" are true.
bool boolean_from_text(std::string_view text) {
    if (text == "false" || text == "0") return false;
    return !text.empty();
}

template <typename T>
std::string integer_text(T value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room.
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

// "%f": fixed notation with six digits after the point, whatever the locale.
std::string float_text(double value) {
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters.
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (error != std::errc()) return "0.000000";
    return std::string(buffer, end);
}

}  // namespace

std::string_view parameter_type_name(ParameterType type) {
    return kTypeNames[static_cast<std::size_t>(type)];
}

ParameterType parameter_type_from_name(std::string_view name) {
    // Every received parameter names its type: lengths and first letters rule out most
    // names before any bytes are compared.
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        const std::string_view candidate = kTypeNames[i];
        if (candidate.size() == name.size() && !name.empty() && candidate[0] == name[0] &&
            candidate == name) {
            return static_cast<ParameterType>(i);
        }
    }
    return ParameterType::String;
}

cgcParameter::cgcParameter(std::string name, std::string text)
    : name_(std::move(name)), type_(ParameterType::String), text_(std::move(text)) {}

cgcParameter::cgcParameter(std::string name, std::int32_t value)
    : name_(std::move(name)), type_(ParameterType::Int), number_(value) {}

cgcParameter cgcParameter::bigint(std::string name, std::int64_t value) {
    cgcParameter p(std::move(name), ParameterType::BigInt);
    p.number_ = value;
    return p;
}

cgcParameter cgcParameter::time(std::string name, std::int64_t value) {
    cgcParameter p(std::move(name), ParameterType::Time);
    p.number_ = value;
    return p;
}

cgcParameter cgcParameter::boolean(std::string name, bool value) {
    cgcParameter p(std::move(name), ParameterType::Boolean);
    p.number_ = value ? 1 : 0;
    return p;
}

cgcParameter cgcParameter::floating(std::string name, double value) {
    cgcParameter p(std::move(name), ParameterType::Float);
    p.real_ = value;
    return p;
}

void cgcParameter::set_type(ParameterType type) {
    // Needed for more than speed: a Float of 0.1234567 sent through its text would come back as
    // 0.123457.
    if (type == type_) return;
    switch (type) {
        case ParameterType::Object:
        case ParameterType::ValueInfo:
        case ParameterType::Vector:
            break;
        default: {
            // Taken before read_number, which clears every slot, and while type_ still tells
            // to_text how to write the old value. Int 7 set to Boolean passes through "7" and is
            // stored as 1; set to String after that, it becomes "true".
            std::string text = type_ == ParameterType::String ? std::move(text_) : to_text();
            // A pointer is an opaque word with no text form: it reads nothing.
            if (!read_number(type, text) && type == ParameterType::String) text_ = std::move(text);
        }
    }
    type_ = type;
}

void cgcParameter::assign(std::string_view name, std::string_view text, ParameterType type) {
    // Neither view may point into this parameter: read_number empties text_ before it parses, and
    // the name is overwritten first.
    name_.assign(name);
    type_ = type;
    // As set_type would read the text given as a string. String keeps its text; Object,
    // ValueInfo and Vector only name a type; a pointer reads nothing.
    if (!read_number(type, text) && type != ParameterType::Pointer) text_.assign(text);
}

bool cgcParameter::read_number(ParameterType type, std::string_view text) {
    number_ = 0;
    real_ = 0.0;
    text_.clear();
    switch (type) {
        case ParameterType::Int:
        case ParameterType::BigInt:
        case ParameterType::Time:
            number_ = parse_int32(text);
            return true;
        case ParameterType::Boolean:
            number_ = boolean_from_text(text) ? 1 : 0;
            return true;
        case ParameterType::Float:
            real_ = parse_double(text);
            return true;
        default:
            return false;
    }
}

std::string cgcParameter::to_text() const {
    switch (type_) {
        case ParameterType::Int:
            return integer_text(static_cast<std::int32_t>(number_));
        case ParameterType::BigInt:
        case ParameterType::Time:
            return integer_text(number_);
        case ParameterType::Boolean:
            return number_ != 0 ? "true" : "false";
        case ParameterType::Float:
            return float_text(real_);
        case ParameterType::String:
            return text_;
        // Pointer, Object, ValueInfo and Vector have no text form, so the getters convert an empty
        // text for them.
        default:
            return std::string();
    }
}

std::int32_t cgcParameter::as_int() const {
    if (type_ == ParameterType::Int) return static_cast<std::int32_t>(number_);
    return parse_int32(to_text());
}

std::int64_t cgcParameter::as_bigint() const {
    if (type_ == ParameterType::Time) return number_;
    return parse_int32(to_text());
}

bool cgcParameter::as_boolean() const {
    // Int 5 becomes "5" and reads as true; Int 0 becomes "0" and reads as false.
    if (type_ == ParameterType::Boolean) return number_ != 0;
    return boolean_from_text(to_text());
}

double cgcParameter::as_double() const {
    if (type_ == ParameterType::Float) return real_;
    return parse_double(to_text());
}

std::string cgcParameter::as_string() const {
    if (type_ == ParameterType::String) return text_;
    return to_text();
}

}  // namespace kemo
