#pragma once
// Who may use the administration endpoints. Any web page the machine's browser shows can
// send a form post to a loopback port, so being on loopback is not enough: a request must
// carry the token this server made at its start (printed on its first output line) and,
// when it names the page it comes from (Origin), come from this server itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

// The header and the form field that carry the token.
inline constexpr const char* kAdminTokenHeader = "X-Kemo-Admin-Token";
inline constexpr const char* kAdminTokenField = "token";

class AdminGuard {
  public:
    // A new random token (128 bits, hexadecimal); throws when the system has no randomness.
    AdminGuard();
    explicit AdminGuard(std::string token) : token_(std::move(token)) {}

    const std::string& token() const { return token_; }

    // Whether a request may act: `given` is its token (header, else form field),
    // `origin` its Origin header when it has one; `port` is this server's.
    bool allows(std::string_view given, std::optional<std::string_view> origin,
                std::uint16_t port) const;

  private:
    std::string token_;
};

}  // namespace kemo
