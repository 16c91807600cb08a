#pragma once
// MD5 message digest (RFC 1321), used for the web links that carry a password digest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kemo {

struct MD5_CTX {
    MD5_CTX() { md5_init(); }

    void md5_init();
    void md5_update(const void* data, std::size_t length);
    // The digest; the context starts over afterwards.
    std::array<std::uint8_t, 16> md5_final();

  private:
    void transform(const std::uint8_t block[64]);

    std::array<std::uint32_t, 4> state_{};
    std::uint64_t bit_count_ = 0;
    std::array<std::uint8_t, 64> buffer_{};
};

// The digest as 32 upper-case hexadecimal characters, as the web links carry it.
std::string md5_hex_upper(std::string_view bytes);

}  // namespace kemo
