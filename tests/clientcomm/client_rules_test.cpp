/*
 * Checks the client rules that need no connection: rewriting a notice before publishing, turning
 * city names into codes, limiting whom an account may search, decoding a login answer, timing
 * re-publications, laying out probes and building client settings. The rule tests push a table of
 * cases through one function and print the case's inputs when it fails. The resend list keeps
 * state between calls, so its steps depend on the order they are written in. Time is passed in as
 * a number there, so no test has to wait.
 */
#include <gtest/gtest.h>

#include "clientcomm/account_record.h"
#include "clientcomm/business_rules.h"
#include "clientcomm/client_settings.h"
#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/probe_datagram.h"
#include "clientcomm/resend_list.h"
#include "info/city_list.h"
#include "platform/deployment_settings.h"
#include "text/gbk.h"

namespace kemo {
namespace {

AccountRecord account_in(const std::string& city, const std::string& user_type = "000") {
    AccountRecord account;
    account.city = city;
    account.user_type = user_type;
    return account;
}

// Two rewrites are checked together. Small-cargo wording with city id 357 turns type 1 or 2 into
// 5, whatever the account's city. The prefix goes by the account's city: 南通 gives [车源] for type 2
// and [货源] for type 1, while 鞍山 takes the place from the last character of net_phone, provided
// create_city is filled in. In the row with 辽 alone, the two bytes are its GBK length; in UTF-8 it
// takes three.
TEST(PublishRules, SmallCargoTypePrefixAndPlacePrefix) {
    struct Case {
        const char* account_city;
        const char* create_city;
        const char* net_phone;
        std::int32_t type;
        std::int32_t city_id;
        const char* message;
        std::int32_t sent_type;
        const char* sent_message;
    } const cases[] = {
        {"杭州", "", "", 1, 357, "有小件货物", 5, "有小件货物"},
        {"杭州", "", "", 2, 357, "3方轻泡", 5, "3方轻泡"},
        {"杭州", "", "", 1, 571, "有小件货物", 1, "有小件货物"},  // not a small-cargo city
        {"杭州", "", "", 1, 357, "整车钢材", 1, "整车钢材"},
        {"南通", "", "", 2, 513, "M", 2, "[车源]M"},
        {"南通", "", "", 1, 513, "M", 1, "[货源]M"},
        {"扬州", "", "", 5, 514, "M", 5, "M"},
        {"淮安", "", "", 1, 357, "零担", 5, "零担"},  // small cargo first: no prefix for 5
        {"鞍山", "鞍山", "0412-1234567鞍", 1, 412, "M", 1, "鞍山:M"},
        {"鞍山", "鞍山", "0412-1234567海", 1, 412, "M", 1, "海城:M"},
        {"鞍山", "鞍山", "0412-1234567辽", 1, 412, "M", 1, "辽阳:M"},
        {"鞍山", "鞍山", "辽", 1, 412, "M", 1, "M"},  // two bytes or fewer: no prefix
        {"鞍山", "", "0412-1234567鞍", 1, 412, "M", 1, "M"},
    };
    for (const auto& c : cases) {
        AccountRecord account = account_in(c.account_city);
        account.create_city = c.create_city;
        account.net_phone = c.net_phone;
        PublishedNotice sent = apply_publish_rules(c.type, c.city_id, c.message, account);
        EXPECT_EQ(sent.type, c.sent_type) << c.account_city << " " << c.message;
        EXPECT_EQ(sent.message, c.sent_message) << c.account_city << " " << c.message;
    }
}

TEST(CityLists, AreaCodesAndIds) {
    const CCityList cities;
    EXPECT_EQ(area_code_list("杭州,北京", cities), "0571,010");
    EXPECT_EQ(area_code_list("", cities), "");
    // An unknown name leaves an empty slot between the commas, so the codes stay in step with the
    // names they came from.
    EXPECT_EQ(area_code_list("杭州,无此地,苏州", cities), "0571,,0512");
    EXPECT_EQ(city_id_of("杭州", cities), 571);
    // The id is the area code read as a number, so 010 becomes 10. That leaves 0 free to mean an
    // unknown city.
    EXPECT_EQ(city_id_of("北京", cities), 10);
    EXPECT_EQ(city_id_of("无此地", cities), 0);
}

// The cases fit a level taken from the third character from the end of user_type: "100" gives 1,
// "200" gives 2, "10000" gives 0. A list passes when each of its cities passes, so one foreign
// city refuses the whole search, and at level 1 so does an empty list.
TEST(SearchScope, FollowsTheUserLevel) {
    const CCityList cities;
    struct Case {
        const char* city;
        const char* user_type;
        const char* searched;
        bool allowed;
    } const cases[] = {
        {"杭州", "0", "北京,上海", true},  // too short: level 0
        {"杭州", "10000", "北京", true},   // level 0
        {"杭州", "200", "杭州", true},     // level 2: only its own city
        {"杭州", "200", "宁波", false},
        {"杭州", "200", "杭州,宁波", false},
        {"杭州", "100", "宁波,温州", true},  // level 1: its province
        {"杭州", "100", "宁波,苏州", false},
        {"石家庄", "100", "北京,天津,保定", true},  // 北京 and 天津 count as 河北
        {"北京", "100", "北京", false},             // ...but not for an account in 北京
        {"杭州", "100", "", false},
        {"杭州", "300", "杭州", false},  // unknown level
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search_scope_allows(account_in(c.city, c.user_type), c.searched, cities),
                  c.allowed)
            << c.city << " " << c.user_type << " " << c.searched;
    }
}

TEST(AccountRecord, DecodesTheLoginAnswer) {
    // The literals here are UTF-8 while the answer carries GBK, so values are converted before
    // they are put in.
    auto gbk = [](const std::string& s) { return utf8_to_gbk(s).text; };
    // pl must count the bytes of the converted value: 杭州 is 4 in GBK but 6 in UTF-8, and a wrong
    // length would make the parser cut the value in the wrong place.
    auto block = [&](const std::string& name, const std::string& value) {
        return "Pv: " + name + ";pt=string;pl=" + std::to_string(gbk(value).size()) + "\n" +
               gbk(value) + "\n";
    };
    CPPSotp2 answer;
    ASSERT_TRUE(answer.parse("CALL SOTP/2.0 0\nSign: 1\n" + block("Account", "demo") +
                             block("City", "杭州") + block("CreateCity", "") +
                             block("Gender", "2") + block("LocalKeyWord", "a,b;c") +
                             "Pv: UserID;pt=int;pl=3\n123\nPv: SendInterval;pt=int;pl=1\n0\n"));
    AccountRecord account = decode_account(answer);
    EXPECT_EQ(account.account, "demo");
    EXPECT_EQ(account.user_id, 123);
    EXPECT_EQ(account.gender, "女");
    // The answer sent 0, which is replaced by the default of one minute.
    EXPECT_EQ(account.send_interval, 60);
    // The answer has no parameter for this, so 10 is the default.
    EXPECT_EQ(account.max_resend, 10);
    // CreateCity arrived empty, so the reference city falls back to City.
    EXPECT_EQ(account.reference_city(), "杭州");
    EXPECT_EQ(account.default_or_city(), "杭州");
    // Commas and semicolons both become $, and the last keyword is closed by one too, behind a
    // fixed heading and a bar.
    EXPECT_EQ(account.local_keywords, "地方特色关键字|a$b$c$");

    // Codes other than 1 and 2 have no word of their own: 0 gives an empty text, and an unknown
    // code such as 9 comes back unchanged.
    for (auto [code, text] : {std::pair{"0", ""}, {"1", "男"}, {"2", "女"}, {"9", "9"}, {"", ""}}) {
        EXPECT_EQ(gender_text(code), text) << code;
    }
}

TEST(ResendList, TimerPassesByMinutesWithinTheHour) {
    ResendList list;
    auto entry = [](std::int32_t key, std::int32_t interval, std::int32_t remaining,
                    const std::string& message) {
        ResendEntry e;
        e.key = key;
        e.interval = interval;
        e.remaining = remaining;
        e.message = message;
        e.send_to_city = "上海";
        // With a last time of 0, the tick given to the first pass is also the time elapsed.
        e.last_time = 0;
        return e;
    };
    list.add(entry(1, 0, 2, "every minute"));
    list.add(entry(2, 60, 5, "never: minutes stop at 59"));
    list.add(entry(3, 5, 1, "five minutes"));
    list.add(entry(4, 0, 0, "starts at zero"));
    list.add(entry(5, 0, 9, "every minute"));  // same message and city: ignored
    list.add(entry(1, 0, 9, "same key"));      // same key: ignored
    // Six entries were added and two ignored, one for its key and one for its message and city.
    EXPECT_EQ(list.count(), 4u);

    std::vector<std::int32_t> sent;
    auto pass = [&](std::uint32_t now) {
        // Emptied first, so that the expectations see the keys of one pass and not those of
        // earlier ones.
        sent.clear();
        list.run_due(now, [&](const ResendEntry& e) { sent.push_back(e.key); });
    };
    pass(60'000);  // one minute after adding
    EXPECT_EQ(sent, (std::vector<std::int32_t>{1, 4}));
    pass(5 * 60'000 + 1);  // key 1 again, key 3 at five minutes
    EXPECT_EQ(sent, (std::vector<std::int32_t>{1, 3, 4}));
    // Keys 1 and 3 have used up their re-publications; key 4 went below zero and stays.
    auto left = list.copy();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].key, 2);
    EXPECT_EQ(left[1].key, 4);
    // Key 4 began at 0 and was sent twice, giving -2. An entry leaves the list when its count
    // reaches exactly 0, which this one stepped past on its first pass.
    EXPECT_EQ(left[1].remaining, -2);
    // This is 64 minutes after key 2's last time of 0, which counts as 4 minutes within the hour,
    // so an interval of 60 is still not met.
    pass(5 * 60'000 + 1 + 59 * 60'000);  // 59 minutes later: key 2 still waits
    EXPECT_EQ(sent, (std::vector<std::int32_t>{4}));
    list.remove(4);
    list.clear();
    EXPECT_EQ(list.count(), 0u);
}

TEST(ProbeDatagram, LayoutAndAnswerSizes) {
    auto probe = make_probe(0x11223344);
    // The tick travels least significant byte first, after seven leading bytes and before the
    // closing 0x03. The length 12 has to be given because the literal contains zero bytes, at
    // which a plain C string would end.
    EXPECT_EQ(std::string(probe.begin(), probe.end()),
              std::string("\x02\x00\x01\x00\x00\x00\x04\x44\x33\x22\x11\x03", 12));
    EXPECT_EQ(probe_tick(std::string(probe.begin(), probe.end())), 0x11223344u);
    auto answer = make_probe_answer(0xA1B2C3D4);
    const std::string bytes(answer.begin(), answer.end());
    EXPECT_EQ(probe_answer_tick(bytes), 0xA1B2C3D4u);
    // A whole answer has 14 bytes; one byte less or one more is refused rather than read in part.
    EXPECT_FALSE(probe_answer_tick(bytes.substr(0, 13)));
    EXPECT_FALSE(probe_answer_tick(bytes + "x"));
}

}  // namespace
}  // namespace kemo

namespace kemo {
namespace {

TEST(ClientSettings, ComeFromTheDeployment) {
    DeploymentSettings deployment;
    deployment.server_addresses = {"127.0.0.2", "127.0.0.3"};
    deployment.server_host_pattern = "s%d.kemo.test";
    deployment.server_host_count = 3;
    deployment.fallback_host = "backup.kemo.test";
    deployment.sotp_port = 18010;
    deployment.probe_port = 16299;
    ClientSettings settings = client_settings_from(deployment);
    // Fixed addresses come first, then the host pattern filled with 1 up to the host count, here
    // 3.
    EXPECT_EQ(settings.servers, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "s1.kemo.test",
                                                          "s2.kemo.test", "s3.kemo.test"}));
    EXPECT_EQ(settings.fallback_host, "backup.kemo.test");
    EXPECT_EQ(settings.sotp_port, 18010);
    EXPECT_EQ(settings.probe_port, 16299);
    EXPECT_EQ(settings.cipher_key, deployment.cipher_key);
    EXPECT_EQ(settings.keep_alive_interval, std::chrono::seconds(30));
    // A pattern without a %d adds no hosts, even with a count of 5.
    EXPECT_EQ(build_server_list({"127.0.0.1"}, "no pattern", 5),
              std::vector<std::string>{"127.0.0.1"});
}

}  // namespace
}  // namespace kemo
