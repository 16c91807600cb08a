// Any bytes handed to the message parser: it must not crash or read outside them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clientcomm/cpp_sotp2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kemo::CPPSotp2 message;
    if (message.parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
        // Touch what handlers read.
        (void)message.get_string("Message");
        (void)message.get_int("LineNum");
        (void)message.get_bigint("SendTime");
        (void)message.session_id();
    }
    return 0;
}
