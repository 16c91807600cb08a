#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace kemo {

// The wrapper's own error code, beside the engine's result codes.
inline constexpr int CPPSQLITE_ERROR = 1000;

// An error of the database engine or of the wrapper. The message always reads
// "<symbolic name>[<code>]: <text>", for example "SQLITE_ERROR[1]: no such table: x".
class CppSQLite3Exception : public std::exception {
  public:
    CppSQLite3Exception(int error_code, std::string_view text);

    int error_code() const noexcept { return error_code_; }
    // The formatted message.
    const std::string& error_message() const noexcept { return error_message_; }
    const char* what() const noexcept override { return error_message_.c_str(); }

    // "SQLITE_OK" ... "SQLITE_DONE" for the engine's primary result codes 0-25, 100 and
    // 101, "CPPSQLITE_ERROR" for 1000, "UNKNOWN_ERROR" for anything else.
    static const char* error_code_as_string(int error_code) noexcept;

  private:
    int error_code_;
    std::string error_message_;
};

}  // namespace kemo
