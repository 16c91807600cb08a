/*
 * Makes and checks password hashes held as one line of text with four parts separated by "$".
 * make() draws a random salt, derives the hash and writes both in hex with the iteration count.
 * verify() takes the count and salt back out of that text, repeats the derivation and compares, so
 * old hashes still verify after the default count changes.
 */
#include "password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace kemo {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
// Also applied to the count read from a stored hash, which bounds the time one verify() can take.
constexpr int kMaxIterations = 10'000'000;

std::string to_hex(const std::vector<unsigned char>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Fails on empty text, an odd length or a character that is no hex digit; "4f" gives 4 * 16 + 15 =
// 79. After a failure out may hold the bytes read so far.
bool from_hex(std::string_view hex, std::vector<unsigned char>& out) {
    if (hex.empty() || hex.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

// The caller sets the length of the result by sizing out beforehand.
bool derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>& out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

}  // namespace

std::string PasswordHash::make(std::string_view password, int iterations) {
    if (iterations < 1 || iterations > kMaxIterations) {
        throw std::invalid_argument("iteration count out of range");
    }
    std::vector<unsigned char> salt(16), hash(32);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 ||
        !derive(password, salt, iterations, hash)) {
        throw std::runtime_error("cannot derive a password hash");
    }
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + to_hex(salt) + "$" +
           to_hex(hash);
}

bool PasswordHash::verify(std::string_view password, std::string_view stored) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = stored.find('$', start);
        parts.push_back(stored.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    int iterations = 0;
    auto [ptr, ec] =
        std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The number must fill its whole part, so "20000x" is refused.
    if (ec != std::errc() || ptr != parts[1].data() + parts[1].size() || iterations < 1 ||
        iterations > kMaxIterations) {
        return false;
    }
    std::vector<unsigned char> salt, expected;
    // A hash shorter than 16 bytes (32 hex digits) is refused, since a very short one would match
    // many passwords.
    if (!from_hex(parts[2], salt) || !from_hex(parts[3], expected) || expected.size() < 16) {
        return false;
    }
    std::vector<unsigned char> actual(expected.size());
    if (!derive(password, salt, iterations, actual)) return false;
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

}  // namespace kemo
