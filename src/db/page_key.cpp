/*
 * Turns a passphrase and the salt stored in a database file into the key text for that file.
 * raw_page_key() reads the salt, pbkdf2_hmac_sha1() stretches the passphrase with it, and the
 * result is written out as hexadecimal digits. One HmacSha1 object serves a whole derivation, so
 * the padded password is hashed once and each round starts from copies of the saved states.
 */
#include "db/page_key.h"

// The low-level SHA-1 calls let a hash state be copied as a plain structure, which is
// what makes the rounds cheap.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace kemo {
namespace {

constexpr std::size_t kSaltLength = 16;  // the engine's salt at the start of the file
constexpr std::size_t kKeyLength = 32;   // AES-256
// SHA-1's input block. A pad fills exactly one, so each saved state stands at a block boundary
// with the pad fully absorbed.
constexpr std::size_t kBlockLength = 64;

using Digest = std::array<unsigned char, SHA_DIGEST_LENGTH>;

// HMAC-SHA1 with the key's inner and outer pad states computed once.
class HmacSha1 {
  public:
    explicit HmacSha1(std::string_view key) {
        std::array<unsigned char, kBlockLength> block{};
        // HMAC needs a key of exactly one block: a longer one is replaced by its 20-byte digest,
        // and whatever is left of the block stays zero from the initialiser.
        if (key.size() > kBlockLength) {
            SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), block.data());
        } else {
            std::memcpy(block.data(), key.data(), key.size());
        }
        std::array<unsigned char, kBlockLength> pad;
        for (std::size_t i = 0; i < kBlockLength; ++i) pad[i] = block[i] ^ 0x36;
        SHA1_Init(&inner_);
        SHA1_Update(&inner_, pad.data(), pad.size());
        for (std::size_t i = 0; i < kBlockLength; ++i) pad[i] = block[i] ^ 0x5c;
        SHA1_Init(&outer_);
        SHA1_Update(&outer_, pad.data(), pad.size());
        // OPENSSL_cleanse is used because the compiler may drop a plain memset on a buffer that is
        // not read again.
        OPENSSL_cleanse(block.data(), block.size());
        OPENSSL_cleanse(pad.data(), pad.size());
    }
    ~HmacSha1() {
        OPENSSL_cleanse(&inner_, sizeof inner_);
        OPENSSL_cleanse(&outer_, sizeof outer_);
    }
    HmacSha1(const HmacSha1&) = delete;
    HmacSha1& operator=(const HmacSha1&) = delete;

    // HMAC of the concatenation of `first` and `second`.
    Digest mac(const unsigned char* first, std::size_t first_length,
               const unsigned char* second = nullptr, std::size_t second_length = 0) const {
        // Work on a copy: inner_ must stay as the constructor left it, since the next call starts
        // from it again.
        SHA_CTX context = inner_;
        SHA1_Update(&context, first, first_length);
        if (second_length > 0) SHA1_Update(&context, second, second_length);
        Digest digest;
        SHA1_Final(digest.data(), &context);
        context = outer_;
        SHA1_Update(&context, digest.data(), digest.size());
        SHA1_Final(digest.data(), &context);
        OPENSSL_cleanse(&context, sizeof context);
        return digest;
    }

  private:
    SHA_CTX inner_;
    SHA_CTX outer_;
};

}  // namespace

std::string pbkdf2_hmac_sha1(std::string_view password, std::string_view salt, int iterations,
                             std::size_t length) {
    const HmacSha1 hmac(password);
    const auto* salt_bytes = reinterpret_cast<const unsigned char*>(salt.data());
    std::string key;
    key.reserve(length);
    // Each pass yields 20 bytes, so a 32-byte key takes two: all of block 1 and the first 12 bytes
    // of block 2. The block number starts at 1 and is appended to the salt as four bytes, highest
    // first, as PBKDF2 prescribes; another order would give a different key.
    for (std::uint32_t block = 1; key.size() < length; ++block) {
        const unsigned char index[4] = {
            static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
            static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        Digest u = hmac.mac(salt_bytes, salt.size(), index, sizeof index);
        Digest t = u;
        // The salted call above is already the first round, so the loop adds iterations - 1 more.
        // Each round hashes the previous output and is XORed into t.
        for (int round = 1; round < iterations; ++round) {
            u = hmac.mac(u.data(), u.size());
            for (std::size_t i = 0; i < t.size(); ++i) t[i] ^= u[i];
        }
        key.append(reinterpret_cast<const char*>(t.data()),
                   std::min(t.size(), length - key.size()));
        OPENSSL_cleanse(u.data(), u.size());
        OPENSSL_cleanse(t.data(), t.size());
    }
    return key;
}

std::optional<std::string> raw_page_key(const std::filesystem::path& path,
                                        std::string_view passphrase, int iterations) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, kSaltLength> salt{};
    // A file shorter than 16 bytes makes read() fail, so a partly filled salt is never used.
    if (!file || !file.read(salt.data(), salt.size())) return std::nullopt;
    std::string key = pbkdf2_hmac_sha1(passphrase, std::string_view(salt.data(), salt.size()),
                                       iterations, kKeyLength);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "x'";
    text.reserve(3 + 2 * kKeyLength);
    // The bytes must be unsigned: a negative char would shift to a negative index into kHex. The
    // byte 0xAF becomes "AF".
    for (unsigned char byte : key) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    text += '\'';
    OPENSSL_cleanse(key.data(), key.size());
    return text;
}

}  // namespace kemo
