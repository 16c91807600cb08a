#pragma once
// Salted password hashes for the accounts file: PBKDF2-HMAC-SHA256, stored as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". Passwords never rest in clear.

#include <string>
#include <string_view>

namespace kemo {

class PasswordHash {
  public:
    static constexpr int kDefaultIterations = 20000;

    // A new hash with a fresh random salt.
    static std::string make(std::string_view password, int iterations = kDefaultIterations);
    // Whether `password` matches `stored`; false for a malformed `stored`. The final
    // comparison takes the same time wherever the bytes differ.
    static bool verify(std::string_view password, std::string_view stored);
};

}  // namespace kemo
