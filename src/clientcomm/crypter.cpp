/*
 * Enciphers and deciphers byte strings with TEA in a chained mode. The constructor turns the key
 * into four words, and both directions share that key, the block functions and the big-endian
 * helpers. The plain stream is a header byte, pad + 2 random bytes, the message and seven zeros.
 * Each block is mixed with the previous cipher block before TEA and with the previous TEA input
 * after it, so blocks must be processed in order from the start.
 */
#include "crypter.h"

#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace kemo {
namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;

std::uint32_t load_be(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

void store_be(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Padding bytes carry no meaning; each thread has its own generator, seeded once.
std::uint32_t random_word() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<std::uint32_t>(generator());
}

}  // namespace

// Each round updates y first and then z from the new y, and all sums wrap modulo 2^32.
void tea_encipher_block(std::uint32_t& y, std::uint32_t& z, const TeaKey& k, int rounds) {
    std::uint32_t sum = 0;
    for (int i = 0; i < rounds; ++i) {
        sum += kDelta;
        y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
}

// Undoes the rounds backwards: z is restored before y because enciphering changed it last. The sum
// starts at its final enciphering value, which for 16 rounds wraps to 0xE3779B90.
void tea_decipher_block(std::uint32_t& y, std::uint32_t& z, const TeaKey& k, int rounds) {
    std::uint32_t sum = kDelta * static_cast<std::uint32_t>(rounds);
    for (int i = 0; i < rounds; ++i) {
        z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
        y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        sum -= kDelta;
    }
}

CCrypter::CCrypter(std::string_view key) {
    if (key.size() != 16) throw std::invalid_argument("the payload cipher needs a 16-byte key");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
    for (std::size_t i = 0; i < 4; ++i) key_[i] = load_be(bytes + 4 * i);
}

// The ten fixed bytes are the header, two random bytes and the seven-byte trailer; the pad fills
// up the last block. For n = 6 the pad is 0 and the total 16; for n = 7 the pad is 7 and the total
// 24, the largest overhead of 17.
std::size_t CCrypter::enciphered_size(std::size_t n) {
    std::size_t pad = (8 - (n + 10) % 8) % 8;
    return n + 10 + pad;
}

std::string CCrypter::encipher(std::string_view message) const {
    std::string out(enciphered_size(message.size()), '\0');
    encipher(message, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

// `message` must not overlap `out`, since the header and random bytes are written before the
// message is copied.
void CCrypter::encipher(std::string_view message, std::uint8_t* out) const {
    const std::size_t n = message.size();
    const std::size_t total = enciphered_size(n);
    const std::size_t pad = total - n - 10;

    // The plain stream is built in the output buffer, then enciphered in place.
    std::uint8_t* plain = out;
    std::uint32_t noise = random_word();
    // The low three bits carry the pad length, which decipher needs to find the message; the upper
    // five are noise.
    plain[0] = static_cast<std::uint8_t>((noise & 0xF8) | pad);
    std::size_t at = 1;
    for (std::size_t i = 0; i < pad + 2; ++i) {
        if (i % 4 == 3) noise = random_word();
        plain[at++] = static_cast<std::uint8_t>(noise >> (8 * (i % 4)));
    }
    if (n > 0) std::memcpy(plain + at, message.data(), n);
    std::memset(plain + at + n, 0, 7);

    std::uint32_t prev_c_y = 0, prev_c_z = 0;  // C(i-1)
    std::uint32_t prev_x_y = 0, prev_x_z = 0;  // X(i-1)
    for (std::size_t offset = 0; offset < total; offset += 8) {
        std::uint32_t x_y = load_be(plain + offset) ^ prev_c_y;
        std::uint32_t x_z = load_be(plain + offset + 4) ^ prev_c_z;
        // Keep x_y and x_z unchanged here: the next block needs this TEA input as well as the
        // finished cipher words.
        std::uint32_t c_y = x_y, c_z = x_z;
        tea_encipher_block(c_y, c_z, key_, kRounds);
        c_y ^= prev_x_y;
        c_z ^= prev_x_z;
        store_be(out + offset, c_y);
        store_be(out + offset + 4, c_z);
        prev_c_y = c_y, prev_c_z = c_z;
        prev_x_y = x_y, prev_x_z = x_z;
    }
}

std::optional<std::string> CCrypter::decipher(std::string_view payload) const {
    std::string message;
    if (!decipher(payload, message)) return std::nullopt;
    return message;
}

// `payload` must not view `message`, because cipher bytes are still read after output has begun.
// On failure `message` may already be resized and partly overwritten.
bool CCrypter::decipher(std::string_view payload, std::string& message) const {
    const std::size_t length = payload.size();
    if (length % 8 != 0 || length < 16) return false;
    const auto* in = reinterpret_cast<const std::uint8_t*>(payload.data());

    // The first block has no predecessor, so deciphering it yields plain bytes directly, including
    // the pad length.
    std::uint32_t x_y = load_be(in), x_z = load_be(in + 4);
    tea_decipher_block(x_y, x_z, key_, kRounds);
    const std::size_t pad = (x_y >> 24) & 7;
    // Rejects only a 16-byte payload with pad 7, which would need 17 bytes and make n wrap around.
    if (length < pad + 10) return false;
    const std::size_t n = length - pad - 10;
    const std::size_t message_at = 1 + pad + 2;

    message.resize(n);
    std::uint8_t block[8];
    auto emit = [&](std::size_t offset) {
        // Blocks wholly inside the message are copied at once; the bytewise path handles the
        // edges, dropping header and padding.
        if (offset >= message_at && offset + 8 <= message_at + n) {
            std::memcpy(message.data() + (offset - message_at), block, 8);
            return true;
        }
        // Bytes of this block that belong to the message, or to the zero trailer.
        for (std::size_t i = 0; i < 8; ++i) {
            std::size_t at = offset + i;
            if (at < message_at) continue;
            if (at < message_at + n) {
                message[at - message_at] = static_cast<char>(block[i]);
            } else if (block[i] != 0) {
                return false;
            }
        }
        return true;
    };

    store_be(block, x_y);
    store_be(block + 4, x_z);
    if (!emit(0)) return false;
    for (std::size_t offset = 8; offset < length; offset += 8) {
        const std::uint32_t c_y = load_be(in + offset), c_z = load_be(in + offset + 4);
        std::uint32_t y = c_y ^ x_y, z = c_z ^ x_z;
        tea_decipher_block(y, z, key_, kRounds);
        x_y = y, x_z = z;
        // The TEA output is the chaining value for the next block; XOR with the previous cipher
        // block gives the plain bytes.
        store_be(block, y ^ load_be(in + offset - 8));
        store_be(block + 4, z ^ load_be(in + offset - 4));
        if (!emit(offset)) return false;
    }
    return true;
}

}  // namespace kemo
