#pragma once
// The header lines of a received request that the message parser does not keep: the
// Cid to repeat in the answer, the operation name and the application name.

#include <cstdint>
#include <string>
#include <string_view>

namespace kemo {

struct RequestHeader {
    std::int32_t cid = 0;
    std::string api;  // UTF-8
    std::string app;  // UTF-8
    bool has_app = false;

    // Reads the lines between the first line and the first parameter block of a
    // deciphered request (GBK bytes). Never reads past `wire_text`.
    static RequestHeader read(std::string_view wire_text);
};

}  // namespace kemo
