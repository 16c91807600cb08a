/*
 * Decides where an address leads and whether account secrets may go into it. For a template that
 * holds a secret placeholder, fill_app_address builds the address without and with the secrets,
 * reads the origin of both through web_origin and compares them with each other and with the
 * trusted list. Without such a placeholder the origin does not matter. The functions keep no state
 * between calls.
 */
#include "web/app_address.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kemo {
namespace {

constexpr std::string_view kSessionId = "KEMO_SESSIONID";
constexpr std::string_view kUserId = "KEMO_USERID";
constexpr std::string_view kUserName = "KEMO_USERNAME";
constexpr std::string_view kPassword = "KEMO_PASSWORD";
constexpr std::string_view kRandom = "KEMO_RANDOM";
constexpr std::string_view kClientKey = "KEMO_CLIENTKEY";

// The step through unsigned char is needed because tolower is undefined for a negative char, such
// as a byte of UTF-8 text.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// `prefix` must already be in lower case: it is compared as given with the lowered start of the
// text.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

// Characters an authority of a host name, an IPv4 or a bracketed IPv6 address has.
bool authority_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == ':' ||
           c == '[' || c == ']';
}

// The replacements run one after another on the same text, so a later step also sees what an
// earlier one put in; their order is part of the result.
std::string fill(std::string_view url_template, const AppAccountValues& v, bool secrets,
                 const std::optional<std::string>& random_token) {
    std::string out(url_template);
    // Without secrets the name gives way to empty text: "?s=KEMO_SESSIONID&n=1" becomes "?s=&n=1".
    out = replace_all(std::move(out), kSessionId, secrets ? v.session_id : std::string());
    out = replace_all(std::move(out), kUserId, std::to_string(v.user_id));
    out = replace_all(std::move(out), kUserName, v.account);
    out = replace_all(std::move(out), kPassword, secrets ? v.password_digest : std::string());
    if (random_token) out = replace_all(std::move(out), kRandom, *random_token);
    out = replace_all(std::move(out), kClientKey, secrets ? v.client_key : std::string());
    return out;
}

std::string strip_brackets(std::string_view host) {
    // The size is tested first because front() and back() are undefined on an empty view.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return lower(host);
}

}  // namespace

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    // An empty `from` is found at every position, so the loop would not end.
    if (from.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Steps over the inserted text: "a" replaced with "aa" would otherwise be found again
        // without end.
        at += to.size();
    }
    return text;
}

std::optional<WebOrigin> web_origin(std::string_view address) {
    std::uint16_t default_port = 0;
    if (starts_with_ignoring_case(address, "http://")) {
        address.remove_prefix(7);
        default_port = 80;
    } else if (starts_with_ignoring_case(address, "https://")) {
        address.remove_prefix(8);
        default_port = 443;
    } else {
        return std::nullopt;
    }
    // A backslash or "@" does not end the authority, so it stays inside and fails the character
    // test. With no delimiter, the whole rest is the authority.
    const std::size_t end = address.find_first_of("/?#");
    const std::string_view authority = address.substr(0, end);
    if (authority.empty() || !std::all_of(authority.begin(), authority.end(),
                                          [](char c) { return authority_char(c); })) {
        return std::nullopt;
    }
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 address has colons of its own, so its port is looked for after the closing bracket:
    // "[::1]:8080" gives "[::1]" and "8080".
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
        }
    } else {
        // The first colon splits, so "a:1:2" leaves the port "1:2", which the digit test below
        // refuses.
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    }
    if (host.empty() || host == "[]") return std::nullopt;
    WebOrigin origin{strip_brackets(host), default_port};
    // An empty port, as in "host:", keeps the scheme's default.
    if (!port.empty()) {
        // At most five digits keep stoul from throwing; the range test then refuses 0 and values
        // such as 70000.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        const unsigned long value = std::stoul(std::string(port));
        if (value == 0 || value > 65535) return std::nullopt;
        origin.port = static_cast<std::uint16_t>(value);
    }
    return origin;
}

bool has_secret_placeholder(std::string_view url_template) {
    for (std::string_view p : {kSessionId, kPassword, kClientKey}) {
        if (url_template.find(p) != std::string_view::npos) return true;
    }
    return false;
}

FilledAddress fill_app_address(std::string_view url_template, const AppAccountValues& values,
                               const std::vector<WebOrigin>& trusted,
                               const std::optional<std::string>& random_token) {
    FilledAddress out;
    // Needed in both outcomes: it is the whole answer when no secret is asked for, and the
    // fallback when the origin is not trusted.
    std::string without = fill(url_template, values, false, random_token);
    if (!has_secret_placeholder(url_template)) {
        out.address = std::move(without);
        return out;
    }
    std::string with = fill(url_template, values, true, random_token);
    // A placeholder may stand in the host itself: "aKEMO_CLIENTKEY" reads as "a" without the key
    // but as "ak1" with the key "k1". Checking one version alone would miss that the secret
    // changes the destination.
    const std::optional<WebOrigin> plain = web_origin(without);
    const std::optional<WebOrigin> full = web_origin(with);
    auto listed = [&](const WebOrigin& o) {
        return std::any_of(trusted.begin(), trusted.end(), [&](const WebOrigin& t) {
            // The trusted host is normalised here, so an entry may be written with capitals or
            // brackets; `o.host` already comes normalised from web_origin.
            return t.port == o.port && strip_brackets(t.host) == o.host;
        });
    };
    if (plain && full && *plain == *full && listed(*plain)) {
        out.address = std::move(with);
    } else {
        out.address = std::move(without);
        out.secrets_withheld = true;
    }
    return out;
}

}  // namespace kemo
