// Application address templates: every placeholder in its order, KEMO_RANDOM only when a
// token is given, and the secrets only for the trusted origins.
#include "web/app_address.h"

#include <gtest/gtest.h>

namespace kemo {
namespace {

AppAccountValues account() {
    AppAccountValues v;
    v.session_id = "SID123";
    v.user_id = 1001;
    v.account = "demo";
    v.password_digest = "0123456789ABCDEF0123456789ABCDEF";
    v.client_key = "KEY456";
    return v;
}

const std::vector<WebOrigin> kTrusted = {{"127.0.0.1", 8888}, {"partner.example", 3001}};

TEST(AppAddress, EveryPlaceholderIsReplacedForTheBackEnd) {
    const FilledAddress a = fill_app_address(
        "http://127.0.0.1:8888/apps/cert.aspx?sid=KEMO_SESSIONID&uid=KEMO_USERID&user="
        "KEMO_USERNAME&pwd=KEMO_PASSWORD&key=KEMO_CLIENTKEY&r=KEMO_RANDOM",
        account(), kTrusted, std::string("TOKEN"));
    EXPECT_EQ(a.address,
              "http://127.0.0.1:8888/apps/cert.aspx?sid=SID123&uid=1001&user=demo"
              "&pwd=0123456789ABCDEF0123456789ABCDEF&key=KEY456&r=TOKEN");
    EXPECT_FALSE(a.secrets_withheld);
}

TEST(AppAddress, TabsLeaveTheRandomTokenAndReplaceRepeatedNames) {
    const FilledAddress a =
        fill_app_address("http://127.0.0.1:8888/a?u=KEMO_USERNAME&v=KEMO_USERNAME&r=KEMO_RANDOM",
                         account(), kTrusted, std::nullopt);
    EXPECT_EQ(a.address, "http://127.0.0.1:8888/a?u=demo&v=demo&r=KEMO_RANDOM");
}

TEST(AppAddress, ReplacementsFollowTheOrder) {
    // The account name holds a later placeholder: it is replaced too (plain text, in
    // order); the session id holds an earlier one, which stays.
    AppAccountValues v = account();
    v.account = "xKEMO_CLIENTKEY";
    v.session_id = "KEMO_SESSIONID";
    const FilledAddress a = fill_app_address(
        "http://127.0.0.1:8888/?s=KEMO_SESSIONID&u=KEMO_USERNAME", v, kTrusted, std::nullopt);
    EXPECT_EQ(a.address, "http://127.0.0.1:8888/?s=KEMO_SESSIONID&u=xKEY456");
}

struct SecretCase {
    const char* name;
    const char* url_template;
    bool withheld;
};

class AppAddressSecrets : public ::testing::TestWithParam<SecretCase> {};

TEST_P(AppAddressSecrets, OnlyTrustedOriginsGetThem) {
    const SecretCase& c = GetParam();
    const FilledAddress a = fill_app_address(c.url_template, account(), kTrusted, std::nullopt);
    EXPECT_EQ(a.secrets_withheld, c.withheld) << a.address;
    for (const char* secret : {"SID123", "0123456789ABCDEF0123456789ABCDEF", "KEY456"}) {
        EXPECT_EQ(a.address.find(secret) != std::string::npos, !c.withheld) << a.address;
    }
    EXPECT_NE(a.address.find("demo"), std::string::npos);  // not a secret
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, AppAddressSecrets,
    ::testing::Values(
        SecretCase{"back_end",
                   "http://127.0.0.1:8888/"
                   "x?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
                   false},
        SecretCase{"partner_upper_case",
                   "HTTP://Partner.Example:3001/"
                   "login.aspx?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
                   false},
        SecretCase{"other_host",
                   "http://evil.example:8888/"
                   "x?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
                   true},
        SecretCase{"other_port",
                   "http://127.0.0.1:9999/"
                   "x?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
                   true},
        SecretCase{
            "default_port",
            "http://127.0.0.1/x?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
            true},
        SecretCase{"user_info",
                   "http://127.0.0.1:8888@evil.example/"
                   "x?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
                   true},
        SecretCase{"backslash",
                   "http://evil.example\\@127.0.0.1:8888/"
                   "x?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
                   true},
        SecretCase{"secret_in_host",
                   "http://127.0.0.1:8888KEMO_SESSIONID/"
                   "x?p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
                   true},
        SecretCase{"newline_in_host",
                   "http://127.0.0.1\n.evil.example:8888/"
                   "?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
                   true},
        SecretCase{
            "file_scheme",
            "file:///tmp/x?s=KEMO_SESSIONID&p=KEMO_PASSWORD&k=KEMO_CLIENTKEY&u=KEMO_USERNAME",
            true}),
    [](const ::testing::TestParamInfo<SecretCase>& info) { return std::string(info.param.name); });

TEST(AppAddress, WithoutSecretPlaceholdersNothingIsWithheld) {
    const FilledAddress a = fill_app_address("http://evil.example/x?u=KEMO_USERNAME&id=KEMO_USERID",
                                             account(), kTrusted, std::nullopt);
    EXPECT_EQ(a.address, "http://evil.example/x?u=demo&id=1001");
    EXPECT_FALSE(a.secrets_withheld);
}

TEST(AppAddress, Origins) {
    EXPECT_EQ(web_origin("https://Host.Example/x"), (WebOrigin{"host.example", 443}));
    EXPECT_EQ(web_origin("http://[::1]:8080/"), (WebOrigin{"::1", 8080}));
    EXPECT_EQ(web_origin("http://h:80?q"), (WebOrigin{"h", 80}));
    EXPECT_FALSE(web_origin("http://h:99999/"));
    EXPECT_FALSE(web_origin("http://h:8a/"));
    EXPECT_FALSE(web_origin("http:///x"));
    EXPECT_FALSE(web_origin("ftp://h/"));
    EXPECT_FALSE(web_origin(" http://h/"));
}

}  // namespace
}  // namespace kemo
