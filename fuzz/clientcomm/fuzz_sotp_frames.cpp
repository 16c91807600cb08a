// Any byte stream handed to the capture decoder of kemo-sotp (and so to the frame
// reader, the decipher and the parser behind it).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sotp_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)kemo::sotp_tool::decode(input, false);
    (void)kemo::sotp_tool::decode(input, true);
    return 0;
}
