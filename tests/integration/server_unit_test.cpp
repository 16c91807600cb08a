// The server's parts on their own: password hashes, the accounts file, message
// composition, notice matching, the notice store and the generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>

#include "clientcomm/cpp_sotp2.h"
#include "info/city_list.h"
#include "message_writer.h"
#include "notice_generator.h"
#include "notice_query.h"
#include "notice_store.h"
#include "password_hash.h"
#include "request_header.h"
#include "server_accounts.h"
#include "server_options.h"
#include "text/gbk.h"

namespace kemo {
namespace {

TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
    const std::string stored = PasswordHash::make("demo123", 1000);
    // rfind with position 0 can only match at the start, so this checks the prefix: the scheme,
    // then the iteration count handed to make(), each ended by a dollar sign.
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_EQ(stored.find("demo123"), std::string::npos);
    EXPECT_NE(stored, PasswordHash::make("demo123", 1000));  // a fresh salt each time
    EXPECT_TRUE(PasswordHash::verify("demo123", stored));
    // The near misses are the empty password, one character too few, one too many, and the right
    // letters in the wrong case.
    for (const char* wrong : {"", "demo12", "demo1234", "DEMO123"}) {
        EXPECT_FALSE(PasswordHash::verify(wrong, stored)) << wrong;
    }
    // Each entry spoils the stored form in its own way: no fields at all, an empty hash, another
    // scheme, zero iterations, a count too large for 32 bits, and a salt that isn't hex. verify()
    // has to return false for them; an exception would fail the test.
    const char* malformed[] = {"",
                               "demo123",
                               "pbkdf2-sha256$1000$00$",
                               "md5$1000$0011$00112233445566778899aabbccddeeff",
                               "pbkdf2-sha256$0$0011$00112233445566778899aabbccddeeff",
                               "pbkdf2-sha256$99999999999$0011$00112233445566778899aabbccddeeff",
                               "pbkdf2-sha256$1000$zz$00112233445566778899aabbccddeeff"};
    for (const char* m : malformed) EXPECT_FALSE(PasswordHash::verify("demo123", m)) << m;
}

TEST(ServerAccounts, ShippedAccountsCoverTheDemoCases) {
    ServerAccounts store = ServerAccounts::load_file(KEMO_SHIPPED_ACCOUNTS);
    struct Expect {
        const char* name;
        const char* reference_city;
    };
    for (Expect e : {Expect{"demo", "杭州"},
                     {"demo2", "杭州"},
                     {"changsha", "长沙"},
                     {"yangzhou", "扬州"},
                     {"taiyuan", "太原"},
                     {"nantong", "南通"}}) {
        auto i = store.find(e.name);
        ASSERT_TRUE(i) << e.name;
        const Account& a = store.at(*i);
        // CreateCity wins when it is filled in, and City is only the fallback. The expected cities
        // above are checked against that choice, not against one fixed field.
        std::string reference =
            a.field("CreateCity").empty() ? a.field("City") : a.field("CreateCity");
        EXPECT_EQ(reference, e.reference_city) << e.name;
        EXPECT_TRUE(PasswordHash::verify("demo123", a.password_hash)) << e.name;
    }
    std::set<char> levels;
    bool locked = false;
    for (std::size_t i = 0; i < store.size(); ++i) {
        const std::string type = store.at(i).field("UserType");
        // The level is the third character from the end of UserType, and a shorter value counts as
        // level 0. So "100" gives '1' and "25" gives '0'.
        levels.insert(type.size() < 3 ? '0' : type[type.size() - 3]);
        locked = locked || store.at(i).locked;
    }
    // The sets must be equal, so the shipped file has to contain accounts of all three levels and
    // none of any other.
    EXPECT_EQ(levels, (std::set<char>{'0', '1', '2'}));
    EXPECT_TRUE(locked);
}

TEST(ServerAccounts, RejectsBrokenFilesWithAReason) {
    // This hash field is well formed though tiny, so the rows that use it are refused for the
    // field they are about and not for the password.
    const std::string hash = "\"PasswordHash\":\"pbkdf2-sha256$1$00$00\"";
    struct Case {
        std::string json;
        const char* reason;
    };
    // Each reason is a part of the expected error text, not the whole of it. The row with "a" and
    // "A" shows that account names differing only in case count as duplicates.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"{\"accounts\": 3}", "expected an array"},
        {"[{" + hash + ",\"UserID\":1}]", "\"Account\" is missing"},
        {"[{\"Account\":\"a\",\"UserID\":1}]", "\"PasswordHash\" is missing"},
        {"[{\"Account\":\"a\"," + hash + ",\"UserID\":\"1\"}]", "must be an integer"},
        {"[{\"Account\":\"a\"," + hash + ",\"UserID\":1,\"City\":5}]", "must be text"},
        {"[{\"Account\":\"a\"," + hash + ",\"UserID\":1},{\"Account\":\"A\"," + hash +
             ",\"UserID\":2}]",
         "duplicate name"},
        {"[{\"Account\":\"a\"," + hash + ",\"UserID\":1,\"SecondLogin\":\"maybe\"}]",
         "SecondLogin"},
    };
    for (const Case& c : cases) {
        try {
            ServerAccounts::parse(c.json);
            // Reached only when parse() accepts the broken text. An exception of a type other than
            // runtime_error isn't caught below and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(MessageWriter, WritesTheAnswerFormInNameOrderWithGbkLengths) {
    // The arguments are the result, the Cid and the Sign, as the first three lines of the expected
    // text show.
    MessageWriter w(0, 7, 13);
    w.add("Phone", "电话 0571-1").add("Message", "a\nb").add("ID", 5);
    const std::string text = w.text();
    // Parameters come out sorted by name, not in the order added. pl is the length in GBK bytes:
    // "电话 0571-1" has two characters of two bytes, a space and six ASCII characters, so 11. The
    // line break inside "a\nb" counts too, giving 3, and a reader must go by pl rather than stop
    // at the end of the line.
    EXPECT_EQ(text,
              "CALL SOTP/2.0 0\nCid: 7\nSign: 13\n"
              "Pv: ID;pt=int;pl=1\n5\n"
              "Pv: Message;pt=string;pl=3\na\nb\n"
              "Pv: Phone;pt=string;pl=11\n" +
                  utf8_to_gbk("电话 0571-1").text + "\n");
    // Reading the text back checks both directions together: the GBK value returns as UTF-8, and
    // the value with a line break stays whole.
    CPPSotp2 parsed;
    ASSERT_TRUE(parsed.parse(text));
    EXPECT_EQ(parsed.get_sign(), 13);
    EXPECT_EQ(parsed.get_string("Phone"), "电话 0571-1");
    EXPECT_EQ(parsed.get_string("Message"), "a\nb");
    EXPECT_EQ(parsed.get_int("ID"), 5);

    EXPECT_EQ(MessageWriter::session_answer("OPEN", 0, 1, "7f3a"),
              "OPEN SOTP/2.0 0\nCid: 1\nSid: 7f3a\n");
    // A negative result is still a well-formed message: parse() succeeds even with the empty Sid,
    // and the code is read separately through get_result().
    CPPSotp2 expired;
    ASSERT_TRUE(expired.parse(MessageWriter::session_answer("ACTIVE", -103, 4, "")));
    EXPECT_EQ(expired.get_result(), -103);
}

TEST(RequestHeader, ReadsCidApiAndAppBeforeTheParameters) {
    // The text after the Pv line looks like further Cid and Api headers. The values read must stay
    // 12 and AccRegister, so reading has to stop at the first parameter.
    RequestHeader h = RequestHeader::read(
        "CALL SOTP/2.0\nApp: Logistics\nUa: ;pwd=;enc=\nCid: 12\nSign: 1\nApi: AccRegister\n"
        "Pv: Api;pt=string;pl=11\nCid: 99\nApi: x\n");
    EXPECT_EQ(h.cid, 12);
    EXPECT_EQ(h.api, "AccRegister");
    EXPECT_TRUE(h.has_app);
    EXPECT_EQ(h.app, "Logistics");
    // This Cid doesn't fit in 32 bits and is read as 0 instead of raising an error. The last line
    // also has no line break at its end.
    RequestHeader bare = RequestHeader::read("ACTIVE SOTP/2.0\nCid: 99999999999\nSid: x");
    EXPECT_EQ(bare.cid, 0);
    EXPECT_FALSE(bare.has_app);
}

// Fills only the fields that matching looks at in these cases; the rest keep their defaults.
// Without further arguments the notice belongs to user 0 and is in the normal state.
Notice notice(std::int32_t city_id, std::int32_t type, std::string from_code, std::string message,
              std::int32_t user_id = 0, std::string state = "正常") {
    Notice n;
    n.city_id = city_id;
    n.type_id = type;
    n.from_code = std::move(from_code);
    n.message = std::move(message);
    n.user_id = user_id;
    n.state = std::move(state);
    return n;
}

TEST(NoticeQuery, MatchesByKindCityTypeAndWords) {
    struct Case {
        const char* what;
        NoticeQuery query;
        Notice n;
        bool match;
    };
    // Type 0 asks for any type, and type 1 also accepts type 5. Departure codes are separated by
    // commas, and a code fits either from_code or the notice's own city: "0571" finds city 571
    // although from_code is 0514. With "|" one word is enough; with "+" all are needed, in any
    // order. A deleted notice drops out of the city stream but stays in its owner's list. User 0
    // stands for no owner, so mine(0) finds nothing even where the numbers are equal.
    const Case cases[] = {
        {"same city", NoticeQuery::city(571, 0), notice(571, 2, "0571", "x"), true},
        {"other city", NoticeQuery::city(571, 0), notice(10, 2, "0571", "x"), false},
        {"cargo includes small cargo", NoticeQuery::city(571, 1), notice(571, 5, "", "x"), true},
        {"trucks only", NoticeQuery::city(571, 2), notice(571, 1, "", "x"), false},
        {"deleted leaves the stream", NoticeQuery::city(571, 0),
         notice(571, 1, "", "x", 0, "已删除"), false},
        {"traded stays", NoticeQuery::city(571, 0), notice(571, 1, "", "x", 0, "已成交"), true},
        {"nationwide", NoticeQuery::search("", "", "", 0), notice(10, 1, "010", "x"), true},
        {"departure code", NoticeQuery::search("0514,010", "", "", 0), notice(571, 1, "0514", "x"),
         true},
        {"stream code", NoticeQuery::search("0571", "", "", 0), notice(571, 1, "0514", "x"), true},
        {"neither code", NoticeQuery::search("0351", "", "", 0), notice(571, 1, "0514", "x"),
         false},
        {"an alternative", NoticeQuery::search("", "钢材|木材", "", 0),
         notice(1, 1, "", "木材10吨"), true},
        {"no alternative", NoticeQuery::search("", "钢材|木材", "", 0), notice(1, 1, "", "水泥"),
         false},
        {"all words", NoticeQuery::search("", "", "高栏+13米", 0), notice(1, 2, "", "13米高栏车"),
         true},
        {"a word missing", NoticeQuery::search("", "", "高栏+13米", 0), notice(1, 2, "", "高栏车"),
         false},
        {"ASCII case folded", NoticeQuery::search("", "abc", "", 0), notice(1, 1, "", "xABCx"),
         true},
        {"mine", NoticeQuery::mine(9), notice(1, 1, "", "x", 9, "已删除"), true},
        {"not mine", NoticeQuery::mine(9), notice(1, 1, "", "x", 8), false},
        {"nobody's is nobody's", NoticeQuery::mine(0), notice(1, 1, "", "x", 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.query.matches(c.n), c.match) << c.what;
}

TEST(NoticeStore, SelectsNewestFirstWithinTheMemoryLimit) {
    NoticeStore store(5);
    // Ids start at 1, so message n3 has id 4. Odd i goes to city 571, which gives that city the
    // even ids 2, 4, 6 and 8. With room for five, ids 1 to 3 are dropped and 4 to 8 remain, so the
    // city query yields 8, 6, 4.
    for (int i = 0; i < 8; ++i) store.add(notice(i % 2 ? 571 : 10, 1, "", "n" + std::to_string(i)));
    EXPECT_EQ(store.size(), 5u);
    // Ids go on counting when old notices are dropped, so the newest id is 8 while the size is 5.
    EXPECT_EQ(store.newest_id(), 8);
    EXPECT_EQ(store.find(3), nullptr);  // evicted
    ASSERT_NE(store.find(4), nullptr);
    EXPECT_EQ(store.find(4)->message, "n3");
    EXPECT_EQ(store.find_global(Notice::kGlobalIdBase + 8)->message, "n7");
    EXPECT_EQ(store.select(NoticeQuery::city(571, 0)), (std::vector<std::int32_t>{8, 6, 4}));
    EXPECT_EQ(store.select(NoticeQuery::search("", "", "", 0)),
              (std::vector<std::int32_t>{8, 7, 6, 5, 4}));
}

TEST(NoticeGenerator, SameSeedSameNoticesAllWellFormed) {
    // a and b share a seed and must agree on every row. c has another seed and only has to differ
    // somewhere.
    NoticeGenerator a(42), b(42), c(43);
    CCityList catalogue;
    bool differs = false;
    std::set<std::int32_t> types;
    int networked = 0;
    for (int i = 0; i < 500; ++i) {
        Notice x = a.next(1700000000), y = b.next(1700000000), z = c.next(1700000000);
        EXPECT_EQ(x.message, y.message);
        EXPECT_EQ(x.phone, y.phone);
        // Two seeds may give the same message now and then, so one difference in 500 rows is
        // enough.
        differs = differs || x.message != z.message;
        EXPECT_FALSE(x.message.empty());
        EXPECT_GT(x.city_id, 0) << x.to_city;
        // The stored id must be the catalogue's id for the destination name; the check above
        // already rules out an unknown city.
        EXPECT_EQ(x.city_id, catalogue.get_city_id(x.to_city));
        EXPECT_FALSE(x.phone.empty() && x.contact.empty());
        EXPECT_LT(gbk_width(x.message), 300u);
        types.insert(x.type_id);
        // Notices without a user are the networked ones, and their ext must not name a CreateCity.
        // The count is checked after the loop, since without such rows this branch would prove
        // nothing.
        if (x.user_id == 0) {
            ++networked;
            EXPECT_EQ(x.ext.find("CreateCity"), std::string::npos);
        }
    }
    EXPECT_TRUE(differs);
    EXPECT_TRUE(types.contains(1) && types.contains(2));
    EXPECT_GT(networked, 0);
}

// Local time of a day's hour, as the generator reads it.
std::int64_t local_time_at(int hour) {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and the day is 10 March
    // 2024.
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 10;
    tm.tm_hour = hour;
    // With -1, mktime works out itself whether daylight saving time applies, so the hour is right
    // in the machine's own time zone.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

TEST(NoticeGenerator, FollowsADaysRhythmWithAFewBusyLanesPerCity) {
    for (std::string_view city : {"杭州", "太原", "连云港"}) {
        SCOPED_TRACE(std::string(city));
        const auto partners = NoticeGenerator::partner_cities(city);
        // A set drops repeats, so size 3 means three different partners. They must also exclude
        // the city itself and come out the same on each call.
        EXPECT_EQ(std::set<std::string_view>(partners.begin(), partners.end()).size(), 3u);
        for (std::string_view p : partners) EXPECT_NE(p, city);
        EXPECT_EQ(NoticeGenerator::partner_cities(city), partners);

        struct Share {
            int hour;
            int cargo = 0, trucks = 0, other = 0;
            std::map<std::string, int> from_outside;
        };
        Share morning, evening;
        morning.hour = 8;
        evening.hour = 19;
        // Each city gets a fresh generator with the same seed, so its counts don't depend on which
        // cities ran before. Morning and evening draw from it one after the other.
        NoticeGenerator generator(7);
        for (Share* share : {&morning, &evening}) {
            for (int i = 0; i < 2000; ++i) {
                const Notice n = generator.next_for(city, local_time_at(share->hour));
                EXPECT_EQ(n.to_city, city);
                // Announcements are neither cargo nor truck offers, so they are left out before
                // anything is counted.
                if (n.message.starts_with("【公告】")) continue;
                (n.type_id == 2 ? share->trucks : share->cargo) += 1;
                if (n.from_city != city) ++share->from_outside[n.from_city];
            }
        }
        // More cargo in the morning, more trucks in the evening.
        EXPECT_GT(morning.cargo, 2 * morning.trucks);
        // Trucks must exceed one and a half times the cargo: 600 cargo notices need at least 901
        // trucks. In the morning, the 72 percent cargo share checked below is about 2.6 times the
        // rest, which leaves room above the factor 2 asked for there.
        EXPECT_GT(evening.trucks, evening.cargo + evening.cargo / 2);
        // Most notices from outside come from the three partners.
        int outside = 0, from_partners = 0;
        for (const auto& [from, n] : evening.from_outside) {
            outside += n;
            if (std::find(partners.begin(), partners.end(), from) != partners.end())
                from_partners += n;
        }
        // More than 70 percent, written without division: of 500 outside notices at least 351 must
        // come from partners. Because the comparison is strict, a run with no outside notices
        // fails too.
        EXPECT_GT(from_partners * 10, outside * 7);
    }
    EXPECT_EQ(NoticeGenerator::cargo_percent(8), 72);
    EXPECT_LT(NoticeGenerator::cargo_percent(19), 50);
}

TEST(ServerOptions, ParsesTheCommandLine) {
    // Only some options are given, so the probe and HTTP ports checked below are the defaults.
    // Port 0 must be accepted, as the tests use it to get a free port.
    ServerOptions o = ServerOptions::parse({"--bind", "0.0.0.0", "--sotp-port", "0", "--rate",
                                            "2.5", "--seed", "9", "--data", "/tmp/x"});
    EXPECT_EQ(o.bind_address, "0.0.0.0");
    EXPECT_EQ(o.sotp_port, 0);
    EXPECT_EQ(o.probe_port, 6299);
    EXPECT_EQ(o.http_port, 8888);
    EXPECT_DOUBLE_EQ(o.rate, 2.5);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_FALSE(o.partner_port.has_value());  // no partner server unless asked for
    EXPECT_EQ(ServerOptions::parse({"--partner-port", "3001"}).partner_port, 3001);
    // The values cover one past the highest port, a negative rate, an option without its value, an
    // unknown option, trailing characters after a number, and a partner port out of range. Each
    // must throw invalid_argument rather than be cut down or ignored.
    for (std::vector<std::string> bad :
         std::vector<std::vector<std::string>>{{"--sotp-port", "65536"},
                                               {"--rate", "-1"},
                                               {"--seed"},
                                               {"--frobnicate", "1"},
                                               {"--http-port", "8x"},
                                               {"--partner-port", "70000"}}) {
        EXPECT_THROW(ServerOptions::parse(bad), std::invalid_argument) << bad[0];
    }
}

}  // namespace
}  // namespace kemo
