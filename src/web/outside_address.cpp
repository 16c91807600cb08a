/*
 * Removes secrets from an address by cutting it into the part before the query, the query and the
 * fragment. A secret in the first or last part refuses the whole address; in the query only the
 * items holding one are dropped. The search runs on decoded lower-case copies, while the result is
 * built from the original text, so the items kept retain their spelling and encoding.
 */
#include "web/outside_address.h"

#include <cctype>

namespace kemo {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoded and in lower case; "+" is a blank, as forms write it.
std::string readable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must be there, so a cut-off "%4" stays as text, as does "%zz". "%41" gives 4
        // * 16 + 1 = 65, an "A". "%2B" stays a plus, because the blank rule is the other branch.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                c = static_cast<char>(high * 16 + low);
                i += 2;
            }
        } else if (c == '+') {
            c = ' ';
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Whether `text` (readable) holds one of the secrets (readable) as a whole word.
bool holds_secret(std::string_view text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        // The search resumes one character further on, not after the match, because matches can
        // overlap: in "xa-a-a" the secret "a-a" fails at 1, next to the "x", but counts at 3.
        for (std::size_t at = text.find(secret); at != std::string_view::npos;
             at = text.find(secret, at + 1)) {
            const std::size_t end = at + secret.size();
            if ((at == 0 || !word_char(text[at - 1])) &&
                (end == text.size() || !word_char(text[end]))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> address_without_secrets(std::string_view address,
                                                   const std::vector<std::string>& secrets) {
    std::vector<std::string> wanted;
    for (const std::string& secret : secrets) {
        // An empty secret would be found in an empty fragment and so refuse an address that has
        // none.
        if (!secret.empty()) wanted.push_back(lower(secret));
    }
    std::string_view fragment;
    // The fragment is cut off before the query is looked for, since a "?" after the "#" belongs to
    // the fragment.
    if (const std::size_t hash = address.find('#'); hash != std::string_view::npos) {
        fragment = address.substr(hash);
        address = address.substr(0, hash);
    }
    std::string_view query;
    bool has_query = false;
    if (const std::size_t mark = address.find('?'); mark != std::string_view::npos) {
        query = address.substr(mark + 1);
        address = address.substr(0, mark);
        has_query = true;
    }
    if (holds_secret(readable(address), wanted) || holds_secret(readable(fragment), wanted)) {
        return std::nullopt;
    }
    std::string kept;
    while (has_query) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        if (!item.empty() && !holds_secret(readable(item), wanted)) {
            if (!kept.empty()) kept += '&';
            kept += item;
        }
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    std::string out(address);
    // With the secret "key", "/p?a=1&s=KEY&b=2#x" becomes "/p?a=1&b=2#x". When no item is left,
    // the "?" goes too.
    if (!kept.empty()) out += '?' + kept;
    out += fragment;
    return out;
}

}  // namespace kemo
