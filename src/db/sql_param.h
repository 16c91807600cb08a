#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kemo {

// One value bound to a '?' of a statement: NULL, an integer, a real or a text.
// Text values always travel this way, never inside the statement text.
class SqlParam {
  public:
    using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string_view>;

    SqlParam(std::nullptr_t) : value_(nullptr) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) SqlParam(T number)
        : value_(static_cast<std::int64_t>(number)) {}
    SqlParam(double number) : value_(number) {}
    // Text (UTF-8). The viewed characters must outlive the call that binds them.
    SqlParam(std::string_view text) : value_(text) {}
    SqlParam(const std::string& text) : value_(std::string_view(text)) {}
    SqlParam(const char* text) : value_(std::string_view(text)) {}

    const Value& value() const { return value_; }

  private:
    Value value_;
};

}  // namespace kemo
