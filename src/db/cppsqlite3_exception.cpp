/*
 * Turns a numeric result code and a text into the fixed message form that the exception carries,
 * with the symbolic name coming from a lookup that can also be called without an exception object.
 */
#include "db/cppsqlite3_exception.h"

#include <array>

namespace kemo {

CppSQLite3Exception::CppSQLite3Exception(int error_code, std::string_view text)
    : error_code_(error_code) {
    // The code is used as given: 5 with "database is locked" reads "SQLITE_BUSY[5]: database is
    // locked", while an extended code such as 266 would read "UNKNOWN_ERROR[266]". Callers
    // therefore mask it to its low byte first.
    error_message_ = error_code_as_string(error_code);
    error_message_ += '[';
    error_message_ += std::to_string(error_code);
    error_message_ += "]: ";
    error_message_ += text;
}

const char* CppSQLite3Exception::error_code_as_string(int error_code) noexcept {
    // The engine's primary result codes in its own numbering (0-25).
    static constexpr std::array<const char*, 26> kNames = {
        "SQLITE_OK",       "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",
        "SQLITE_ABORT",    "SQLITE_BUSY",      "SQLITE_LOCKED",   "SQLITE_NOMEM",
        "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",    "SQLITE_CORRUPT",
        "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",
        "SQLITE_EMPTY",    "SQLITE_SCHEMA",    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",
        "SQLITE_FORMAT",   "SQLITE_RANGE",
    };
    // The code itself is the array position, so the order of the names must not change; the lower
    // bound keeps a negative code from indexing.
    if (error_code >= 0 && error_code < static_cast<int>(kNames.size())) return kNames[error_code];
    switch (error_code) {
        case 100:
            return "SQLITE_ROW";
        case 101:
            return "SQLITE_DONE";
        case CPPSQLITE_ERROR:
            return "CPPSQLITE_ERROR";
        default:
            return "UNKNOWN_ERROR";
    }
}

}  // namespace kemo
