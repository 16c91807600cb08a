#pragma once
// A named, typed value carried by every SOTP/2.0 call and answer.

#include <cstdint>
#include <string>
#include <string_view>

namespace kemo {

enum class ParameterType : int {
    Int = 0,
    BigInt = 1,
    Time = 2,
    Boolean = 3,
    Float = 4,
    Pointer = 5,
    String = 6,
    Object = 7,
    ValueInfo = 8,
    Vector = 9,
};

// The wire name of a type ("int", "bigint", ...).
std::string_view parameter_type_name(ParameterType type);
// The type of a wire name; exact and case-sensitive; an unknown name gives String.
ParameterType parameter_type_from_name(std::string_view name);

// A value type, copied freely. Text is UTF-8; the wire converts it.
class cgcParameter {
  public:
    cgcParameter(std::string name, std::string text);
    cgcParameter(std::string name, const char* text)
        : cgcParameter(std::move(name), std::string(text)) {}
    cgcParameter(std::string name, std::int32_t value);

    // The other types have named constructors, so that no literal silently picks one.
    static cgcParameter bigint(std::string name, std::int64_t value);
    static cgcParameter time(std::string name, std::int64_t value);
    static cgcParameter boolean(std::string name, bool value);
    static cgcParameter floating(std::string name, double value);

    const std::string& name() const { return name_; }
    ParameterType type() const { return type_; }

    // Converts the value in place: the current value's text form is read as the new
    // type. Object, ValueInfo and Vector only change the type.
    void set_type(ParameterType type);
    // Becomes what cgcParameter(name, text) followed by set_type(type) makes, in the
    // storage this parameter already has.
    void assign(std::string_view name, std::string_view text, ParameterType type);

    // The text form: "%d", "%lld", "true"/"false", "%f", the text, or empty.
    std::string to_text() const;

    // Readings with the conversions of the protocol (own type read directly, any
    // other type through its text form).
    std::int32_t as_int() const;
    std::int64_t as_bigint() const;
    bool as_boolean() const;
    double as_double() const;
    std::string as_string() const;

  private:
    cgcParameter(std::string name, ParameterType type) : name_(std::move(name)), type_(type) {}
    // Clears the value and reads `text` as a number of `type` (int, bigint, time, boolean,
    // float); true when `type` is one of those, false for the others (nothing read).
    bool read_number(ParameterType type, std::string_view text);

    std::string name_;
    ParameterType type_;
    // int, bigint, time, boolean and pointer values; a float keeps its double.
    std::int64_t number_ = 0;
    double real_ = 0.0;
    std::string text_;
};

}  // namespace kemo
