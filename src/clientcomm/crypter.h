#pragma once
// The payload cipher of the SOTP connection: TEA with 16 rounds in a chained mode
// with random padding and a zero trailer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

using TeaKey = std::array<std::uint32_t, 4>;

// One 8-byte block, as two big-endian words, through `rounds` TEA rounds.
void tea_encipher_block(std::uint32_t& y, std::uint32_t& z, const TeaKey& key, int rounds);
void tea_decipher_block(std::uint32_t& y, std::uint32_t& z, const TeaKey& key, int rounds);

class CCrypter {
  public:
    // The key both ends of the connection use unless the deployment configures another.
    static constexpr std::string_view kDefaultKey = "k4rqwmpt7,hzxlan";
    static constexpr int kRounds = 16;
    // Room an enciphered message needs beyond its own length.
    static constexpr std::size_t kOverhead = 17;

    // `key` must be exactly 16 bytes (std::invalid_argument otherwise).
    explicit CCrypter(std::string_view key = kDefaultKey);

    // Length of the enciphered form of an n-byte message.
    static std::size_t enciphered_size(std::size_t n);

    std::string encipher(std::string_view message) const;
    // Writes enciphered_size(message.size()) bytes to `out`.
    void encipher(std::string_view message, std::uint8_t* out) const;

    // The message, or nothing for a wrong length, an impossible pad or a non-zero trailer.
    std::optional<std::string> decipher(std::string_view payload) const;
    // As above into `message` (reused storage); false on failure.
    bool decipher(std::string_view payload, std::string& message) const;

  private:
    TeaKey key_;
};

}  // namespace kemo
