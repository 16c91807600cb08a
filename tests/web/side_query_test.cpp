// The side services' addresses: paths, the common query, and its encoding.

#include "web/side_query.h"

#include <gtest/gtest.h>

namespace kemo {
namespace {

// Checks the escaping byte by byte. Letters, digits and "-", "_", ".", "~" pass unchanged, and
// other bytes become "%" with two uppercase hex digits. One character can give several escapes:
// each of the two in "杭州" is three UTF-8 bytes, so six escapes come out. The explicit length 2 in
// the zero-byte case keeps the string from ending at its first byte.
TEST(SideQuery, EncodesEverythingButUnreservedBytes) {
    struct Case {
        std::string text, encoded;
    } const cases[] = {
        {"demo", "demo"},
        {"A-z_0.9~", "A-z_0.9~"},
        {"杭州", "%E6%9D%AD%E5%B7%9E"},
        {"a b+c&d=e", "a%20b%2Bc%26d%3De"},
        {"%/?#", "%25%2F%3F%23"},
        {std::string("\x00\xff", 2), "%00%FF"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(url_encode(c.text), c.encoded) << c.text;
}

// Passing the token in makes the address predictable, so whole strings can be compared.
TEST(SideQuery, EveryServiceHasItsPathAndTheCommonQuery) {
    const QueryIdentity who{"demo", "杭州"};
    const std::string token = "0029482318BE67840000ABCD";
    const std::string query = "uid=demo&city=%E6%9D%AD%E5%B7%9E&s=" + token;
    struct Case {
        SideService service;
        std::string expected;
    } const cases[] = {
        {SideService::kLoginPicture, "http://h:8888/getLoginLogo.aspx?" + query},
        {SideService::kApplications, "http://h:8888/GetMyAppText.aspx?ver=2&" + query},
        {SideService::kTextAds, "http://h:8888/GetADTextv2.aspx?ver=2&" + query},
        {SideService::kLoginPopup, "http://h:8888/loginpopupad.aspx?" + query},
        {SideService::kLeftPanel, "http://h:8888/advleft.aspx?" + query},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(side_service_url("http://h:8888", c.service, who, token), c.expected);
        // A base with a trailing slash must give the same address, without a double slash before
        // the path.
        EXPECT_EQ(side_service_url("http://h:8888/", c.service, who, token), c.expected);
    }
    // An "&" or "=" inside the account must not start a new parameter, and an empty city still
    // keeps its key.
    EXPECT_EQ(side_query({"a&city=x", ""}, "T"), "uid=a%26city%3Dx&city=&s=T");
}

// Without a token argument the address gets one of its own, so only its shape can be checked: 24
// characters, all uppercase hex digits.
TEST(SideQuery, EachAddressGetsAFreshToken) {
    const QueryIdentity who{"demo", "杭州"};
    const std::string url = side_service_url("http://h", SideService::kTextAds, who);
    const std::string prefix =
        "http://h/GetADTextv2.aspx?ver=2&uid=demo&city=%E6%9D%AD%E5%B7%9E&s=";
    // This has to stop the test on failure, because substr() below throws when the address is
    // shorter than the prefix.
    ASSERT_TRUE(url.starts_with(prefix)) << url;
    const std::string token = url.substr(prefix.size());
    EXPECT_EQ(token.size(), 24u);
    EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF"), std::string::npos) << token;
}

}  // namespace
}  // namespace kemo
