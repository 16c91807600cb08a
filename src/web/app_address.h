#pragma once
// Address templates of the service's web applications. A template carries placeholders
// that are replaced, as plain text and in a fixed order, with values of the logged-in
// account just before the address is loaded:
//
//   KEMO_SESSIONID  the session id
//   KEMO_USERID     the user id, in decimal
//   KEMO_USERNAME   the account name
//   KEMO_PASSWORD   the MD5 digest of the password, 32 upper-case hexadecimal digits
//   KEMO_RANDOM     a cache-defeating token (browser window only; tabs leave it)
//   KEMO_CLIENTKEY  the client key of the login
//
// The session id, the password digest and the client key are secrets: they are put into
// an address only when it leads to one of the trusted origins (the web back end, the
// partner server). For any other host they are left out (replaced with nothing), so an
// application list from a compromised or mistaken back end cannot send them elsewhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

// The account values a template may ask for.
struct AppAccountValues {
    std::string session_id;
    std::int32_t user_id = 0;
    std::string account;
    std::string password_digest;  // md5_hex_upper of the password
    std::string client_key;
};

// Where an address leads: its scheme's host (lower case, IPv6 without brackets) and port
// (the scheme's default when none is written).
struct WebOrigin {
    std::string host;
    std::uint16_t port = 0;

    bool operator==(const WebOrigin&) const = default;
};

// The origin of an http or https address, read strictly: nothing for another scheme, for
// an address with user information ("@"), a backslash or any character a host name does
// not have in its authority, or an unreadable port. Nothing means "not trusted".
std::optional<WebOrigin> web_origin(std::string_view address);

struct FilledAddress {
    std::string address;
    // Secret placeholders were in the template but the address does not lead to a
    // trusted origin: they were left out.
    bool secrets_withheld = false;
};

// Fills `url_template`. `random_token` replaces KEMO_RANDOM when given (the browser
// window); without it KEMO_RANDOM stays as written (tabs). The secrets are filled only
// when the address, filled with and without them, leads to the same origin and that
// origin is one of `trusted`.
FilledAddress fill_app_address(std::string_view url_template, const AppAccountValues& values,
                               const std::vector<WebOrigin>& trusted,
                               const std::optional<std::string>& random_token);

// Whether the template holds a secret placeholder.
bool has_secret_placeholder(std::string_view url_template);

// Every occurrence of `from` in `text` replaced with `to`, left to right, without looking
// again at what was put in.
std::string replace_all(std::string text, std::string_view from, std::string_view to);

}  // namespace kemo
