// The address handed to the desktop's browser: the session id, the client key and the
// password digest stay inside the program.
#include "web/outside_address.h"

#include <gtest/gtest.h>

namespace kemo {
namespace {

const std::vector<std::string> kSecrets = {"SID123", "0123456789ABCDEF0123456789ABCDEF", "KEY456"};

// `outside` is the address that may be handed on; nullopt means that it is refused as a whole.
struct Case {
    const char* name;
    const char* address;
    std::optional<std::string> outside;
};

// A query item is dropped whole when a secret stands in its name or value as a separate word,
// after percent-decoding: %53%49%44%31%32%33 is SID123, and %7C is a bar that separates two words.
// XSID1234 stays because letters and digits adjoin the secret. Outside the query nothing can be
// cut without changing the target, so the address is refused.
TEST(OutsideAddress, SecretsStayInside) {
    const std::vector<Case> cases = {
        {"no secrets", "http://127.0.0.1:8888/apps/cert.aspx?uid=1001&user=demo",
         "http://127.0.0.1:8888/apps/cert.aspx?uid=1001&user=demo"},
        {"each secret item goes",
         "http://127.0.0.1:8888/a.aspx?sid=SID123&uid=1001&pwd=0123456789ABCDEF0123456789ABCDEF"
         "&key=KEY456&r=7",
         "http://127.0.0.1:8888/a.aspx?uid=1001&r=7"},
        {"only secrets: no query left", "https://p.example/login?sid=SID123&key=KEY456",
         "https://p.example/login"},
        {"digest in lower case", "http://h/x?p=0123456789abcdef0123456789abcdef&n=1",
         "http://h/x?n=1"},
        {"percent-encoded", "http://h/x?s=%53%49%44%31%32%33&n=1", "http://h/x?n=1"},
        {"inside a longer value", "http://h/x?auth=SID123%7CKEY456&n=1", "http://h/x?n=1"},
        {"as a name", "http://h/x?SID123&n=1", "http://h/x?n=1"},
        {"part of another word stays", "http://h/x?v=XSID1234&n=1", "http://h/x?v=XSID1234&n=1"},
        {"fragment kept", "http://h/x?sid=SID123#top", "http://h/x#top"},
        {"empty items dropped", "http://h/x?&sid=SID123&&n=1&", "http://h/x?n=1"},
        {"in the path: refused", "http://h/s/SID123/page", std::nullopt},
        {"in the fragment: refused", "http://h/x?n=1#key=KEY456", std::nullopt},
        {"in the user part: refused", "http://KEY456@h/x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(address_without_secrets(c.address, kSecrets), c.outside) << c.name;
    }
}

TEST(OutsideAddress, EmptySecretsChangeNothing) {
    // An empty text is contained in every string, so an empty secret that was searched for would
    // match each item. It has to be passed over, and even the empty sid item stays.
    EXPECT_EQ(address_without_secrets("http://h/x?sid=&n=1", {"", ""}),
              std::optional<std::string>("http://h/x?sid=&n=1"));
}

}  // namespace
}  // namespace kemo
