// Any bytes handed to the payload decipher: failure or a message that enciphers back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "clientcomm/crypter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kemo::CCrypter crypter;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string message;
    if (crypter.decipher(input, message)) {
        if (crypter.enciphered_size(message.size()) != size) std::abort();
        auto again = crypter.decipher(crypter.encipher(message));
        if (!again || *again != message) std::abort();
    }
    return 0;
}
