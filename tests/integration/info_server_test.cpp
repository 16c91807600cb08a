// The information server driven over real sockets: by the client object where the
// client's behaviour matters, by raw frames where the protocol's edges do.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "server_fixture.h"

namespace kemo::testing {
namespace {

using Params = std::vector<std::tuple<std::string, std::string, std::string>>;

// GoogleTest builds a new fixture object for each test, so every test has its own server, and
// published notices, locked names and daily counts do not leak from one test into the next.
class InfoServerTest : public ::testing::Test {
  protected:
    // Publishes through the server object instead of a socket, so no login or sending interval is
    // involved. The result is the global id, which is 100000000 above the id carried in a row. On
    // failure the test is marked as failed but continues with 0.
    std::int32_t publish(const std::string& account, std::int32_t type, const std::string& city,
                         const std::string& message, const std::string& from = "") {
        auto id = server.info().publish_as(account, type, city, from, message, "13900000000");
        EXPECT_TRUE(id) << message;
        return id.value_or(0);
    }

    TestServer server;
};

TEST_F(InfoServerTest, LoginAnswersEachOutcome) {
    struct Case {
        const char* account;
        const char* password;
        std::int32_t result;
    };
    // The account name is compared without case but the password is not: "Demo123" fails. For
    // "locked", result 12 is given only along with the right password; a wrong one gets the same
    // 11 as an unknown name.
    const Case cases[] = {
        {"demo", "demo123", 0},    {"DEMO", "demo123", 0},  // names ignore ASCII case
        {"demo", "Demo123", 11},   {"nobody", "demo123", 11},
        {"locked", "demo123", 12}, {"locked", "wrong", 11},  // no hint that the name exists
        {"", "demo123", -1},
    };
    // A new connection per case keeps one login from influencing the next.
    for (const Case& c : cases) {
        RawSession s(server.sotp_port());
        s.open();
        s.call("AccRegister", 1,
               {{"Account", "string", c.account},
                {"Password", "string", c.password},
                {"ClientType", "int", "0"},
                {"VerCode", "int", "49"}});
        auto answer = s.next_sign(1);
        ASSERT_TRUE(answer) << c.account;
        EXPECT_EQ(answer->parsed->get_result(), c.result) << c.account << "/" << c.password;
        // A refusal with -1 has no specific code the client could explain, so it must bring a
        // text.
        if (c.result == -1) {
            EXPECT_FALSE(answer->parsed->get_string("Message").empty());
        }
    }
}

// The values are read through the client's getters, so the test covers the fields the server sends
// as well as the client's reading of them. A second account is used for the keywords, gender and
// city permission.
TEST_F(InfoServerTest, LoginAnswerFillsTheAccountRecord) {
    TestClient c(server.sotp_port(), "changsha");
    EXPECT_TRUE(c->is_logged_in());
    EXPECT_EQ(c->get_account(), "changsha");
    EXPECT_EQ(c->get_user_id(), 1005);
    EXPECT_EQ(c->get_reference_city(), "长沙");
    EXPECT_EQ(c->get_company(), "长沙万里物流");
    EXPECT_EQ(c->get_client_ip(), "127.0.0.1");
    EXPECT_EQ(c->get_client_key().size(), 32u);
    EXPECT_EQ(c->send_interval(), 60);

    TestClient demo(server.sotp_port(), "demo");
    EXPECT_EQ(demo->get_local_keywords(), "地方特色关键字|萧山$余杭$富阳$");
    EXPECT_EQ(demo->get_gender(), "男");
    EXPECT_TRUE(demo->can_search_city("北京"));
}

// Five wrong guesses are each answered with 11; the sixth attempt has the right password and still
// gets -1. The last login, from the same machine but for another name, shows that the refusal is
// tied to the name.
TEST_F(InfoServerTest, RepeatedWrongPasswordsRefuseTheNameForAWhile) {
    RawSession s(server.sotp_port());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.login("demo2", "guess" + std::to_string(i)), 11);
    // Even the right password is refused now, with a reason to show.
    s.call("AccRegister", 1, {{"Account", "string", "demo2"}, {"Password", "string", "demo123"}});
    auto answer = s.next_sign(1);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->parsed->get_result(), -1);
    EXPECT_FALSE(answer->parsed->get_string("Message").empty());
    // Other accounts are not affected.
    RawSession other(server.sotp_port());
    EXPECT_EQ(other.login("demo"), 0);
}

// For an ordinary account the newer login wins: the older session gets sign 14 and loses its
// rights while its connection stays usable, so its next call is answered with -1 rather than with
// silence.
TEST_F(InfoServerTest, SecondLoginSendsSign14ToTheFirstSession) {
    TestClient first(server.sotp_port(), "demo");
    first->CityChange("杭州", 0);
    first.wait_sign(3);
    TestClient second(server.sotp_port(), "demo");
    EXPECT_EQ(second.wait_sign(1).result, 0);
    first.wait_sign(14);
    // The first session is no longer logged in: its calls are refused, no live rows reach it.
    first->reset_current_city();
    first->CityChange("杭州", 0);
    // The second sign 3 is awaited, because the first one answered the city change made before the
    // session was replaced.
    EXPECT_EQ(first.wait_sign(3, 2).result, -1);

    // An account that refuses a second login keeps its first session.
    RawSession one(server.sotp_port());
    // This session must stay open during the next login; that login is the one refused, with 10.
    EXPECT_EQ(one.login("single"), 0);
    RawSession two(server.sotp_port());
    EXPECT_EQ(two.login("single"), 10);
}

TEST_F(InfoServerTest, CityChangeSendsTheCountThenTheNewestPageThenLiveRows) {
    for (int i = 0; i < 75; ++i) publish("", 1, "长沙", "长沙第" + std::to_string(i) + "条货源");
    publish("", 1, "杭州", "杭州的货源");  // another stream

    TestClient c(server.sotp_port(), "changsha");
    ASSERT_TRUE(c->CityChange("长沙", 0));
    Seen count = c.wait_sign(3);
    EXPECT_EQ(count.result, 0);
    // The 杭州 notice published last is not counted.
    EXPECT_EQ(count.msg_count, 75);
    auto rows = c.handler().wait_for(sign_is(2), 30);
    ASSERT_EQ(rows.size(), 30u);
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(rows[k].line_num, k);
        EXPECT_EQ(rows[k].message, "长沙第" + std::to_string(74 - k) + "条货源");
        EXPECT_EQ(rows[k].city_id, 731);
        EXPECT_EQ(rows[k].send_time.size(), 19u) << rows[k].send_time;
    }

    ASSERT_TRUE(c->GetHistoryMsg(3));
    rows = c.handler().wait_for(sign_is(2), 45);
    ASSERT_EQ(rows.size(), 45u);
    for (int k = 30; k < 45; ++k) {
        EXPECT_EQ(rows[k].line_num, 60 + (k - 30));
        EXPECT_EQ(rows[k].message, "长沙第" + std::to_string(74 - rows[k].line_num) + "条货源");
    }

    // Paging keeps the line numbers of the moment the stream was chosen.
    publish("", 2, "长沙", "长沙实时车源");
    Seen live = c.wait_sign(10);
    EXPECT_EQ(live.message, "长沙实时车源");
    EXPECT_EQ(live.type_id, 2);
    ASSERT_TRUE(c->GetHistoryMsg(1));
    rows = c.handler().wait_for(sign_is(2), 75);
    ASSERT_EQ(rows.size(), 75u);
    EXPECT_EQ(rows[45].line_num, 0);
    EXPECT_EQ(rows[45].message, "长沙第74条货源");
}

// Types 1 and 5 both belong to cargo, which gives two; type 2 leaves just the vehicle notice. The
// second wait skips the count from the first city change.
TEST_F(InfoServerTest, TypeFilterOfTheStream) {
    publish("", 1, "太原", "太原货源");
    publish("", 2, "太原", "太原车源");
    publish("", 5, "太原", "太原零担");
    TestClient c(server.sotp_port(), "taiyuan");
    ASSERT_TRUE(c->CityChange("太原", 1));  // cargo: small cargo included
    EXPECT_EQ(c.wait_sign(3).msg_count, 2);
    ASSERT_TRUE(c->CityChange("太原", 2));
    EXPECT_EQ(c.wait_sign(3, 2).msg_count, 1);
}

class SearchTest : public InfoServerTest {
  protected:
    // The six notices are chosen so that the counts below tell the rules apart. Three belong to
    // 杭州, one of them the service's own notice; three contain 冷藏车, with types 1, 2 and 1. The last
    // is published in 南京 but departs from a town of 扬州, so it can be found under the departure
    // city's code.
    void SetUp() override {
        publish("", 1, "杭州", "杭州到长沙，冷藏车，鲜肉20吨");
        publish("", 2, "北京", "冷藏车一辆，北京回上海");
        publish("", 1, "太原", "太原到郑州，求冷藏车");
        publish("", 1, "杭州", "杭州到南京，高栏车，钢材");
        publish("", 1, "杭州", "【公告】本周日系统维护");
        publish("", 1, "南京", "南京到广州，钢材", "扬州.邗江");  // departs from 扬州
    }
};

TEST_F(SearchTest, MatchesAreaCodeListsKeywordAlternativesAndWords) {
    struct Case {
        const char* from_city;
        const char* key1;
        const char* key2;
        int type;
        int count;
    };
    // Area codes, both keys and the type must all match. A bar separates alternatives and a plus
    // joins words that must all occur: 冷藏车+北京 fits one notice, 冷藏车+广州 none. For 0571 with 高栏车|鲜肉
    // the first and fourth notices match. If the empty alternative in "冷藏车|" counted, it would
    // match all six notices instead of three.
    const Case cases[] = {
        {"0571,010", "冷藏车", "", 0, 2},
        {"0571", "", "", 0, 3},
        {"571", "", "", 0, 3},  // codes compare as numbers
        {"", "冷藏车", "", 0, 3},
        {"", "冷藏车", "", 1, 2},
        {"", "冷藏车", "", 2, 1},
        {"", "冷藏车", "鲜肉", 0, 1},
        {"", "", "冷藏车+北京", 0, 1},
        {"", "", "冷藏车+广州", 0, 0},
        {"0351", "高栏车|鲜肉", "", 0, 0},
        {"0571", "高栏车|鲜肉", "", 0, 2},
        {"0514", "", "", 0, 1},             // the departure city counts, town and all
        {"0571", "冷藏车|公告", "", 0, 2},  // the service's notices answer every search
        {"", "冷藏车|", "", 0, 3},          // empty alternatives are ignored
    };
    RawSession s(server.sotp_port());
    ASSERT_EQ(s.login("demo"), 0);
    for (const Case& c : cases) {
        s.call("SearchMsg", 6,
               {{"FromCity", "string", c.from_city},
                {"KeyWord1", "string", c.key1},
                {"KeyWord2", "string", c.key2},
                {"MsgType", "int", std::to_string(c.type)}});
        // The answer is picked by sign, since a search also sends its rows, under sign 11.
        auto answer = s.next_sign(6);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->parsed->get_int("MsgCount"), c.count)
            << c.from_city << " / " << c.key1 << " / " << c.key2 << " / " << c.type;
    }
}

// The three hits are the 冷藏车 notices of 杭州 and 北京 plus the service's notice, which contains no 冷藏车
// and is found through the term the client adds.
TEST_F(SearchTest, ClientSearchGetsCountFirstPageAndLiveMatches) {
    TestClient c(server.sotp_port(), "demo");
    // The client turns the names into 0571,010 and adds the service's notices to key 1.
    ASSERT_TRUE(c->SearchMsg("杭州,北京", "冷藏车", "", 0));
    Seen count = c.wait_sign(6);
    EXPECT_EQ(count.msg_count, 3);
    auto rows = c.handler().wait_for(sign_is(11), 3);
    ASSERT_EQ(rows.size(), 3u);
    // Only the presence of two messages is checked, not their order, so a set is enough; the line
    // numbers are checked separately.
    std::set<std::string> messages;
    for (const Seen& r : rows) messages.insert(r.message);
    EXPECT_TRUE(messages.contains("【公告】本周日系统维护"));
    EXPECT_TRUE(messages.contains("冷藏车一辆，北京回上海"));
    EXPECT_EQ(rows[0].line_num, 0);
    EXPECT_EQ(rows[2].line_num, 2);

    publish("", 1, "太原", "太原冷藏车");      // another city
    publish("", 1, "北京", "北京冷藏车急走");  // a match
    // The 太原 notice was published first, so if the live filter let it through, it would arrive
    // before this one and the comparison would fail.
    EXPECT_EQ(c.wait_sign(12).message, "北京冷藏车急走");

    ASSERT_TRUE(c->SuperSearch("太原", "冷藏车", 0));
    // Two hits: the 太原 notice from SetUp and the one published just above, so the stored notices
    // are searched anew.
    EXPECT_EQ(c.wait_sign(6, 2).msg_count, 2);
}

// Followers of a city get live notices as sign 10, a running search gets its matches as sign 12.
// The sender follows the city as well and receives its own notice.
TEST_F(InfoServerTest, LiveNoticesReachEveryFollowerOfTheirCity) {
    TestClient a(server.sotp_port(), "demo");
    TestClient b(server.sotp_port(), "demo2");
    TestClient t(server.sotp_port(), "taiyuan");
    TestClient searcher(server.sotp_port(), "changsha");
    ASSERT_TRUE(a->CityChange("杭州", 0));
    ASSERT_TRUE(b->CityChange("杭州", 0));
    ASSERT_TRUE(t->CityChange("太原", 0));
    ASSERT_TRUE(searcher->SearchMsg("杭州", "钢材", "", 0));
    // All four answers are awaited before publishing. A notice sent earlier could be stored before
    // a session's choice takes effect and then show up in its first page instead of as a live row.
    a.wait_sign(3);
    b.wait_sign(3);
    t.wait_sign(3);
    searcher.wait_sign(6);

    ASSERT_TRUE(a->LogisticInfoSend(1, "杭州", "杭州", "杭州到长沙，30吨钢材", "13800000001"));
    EXPECT_EQ(a.wait_sign(7).result, 0);
    for (TestClient* c : {&a, &b}) {
        Seen row = c->wait_sign(10);
        EXPECT_EQ(row.message, "杭州到长沙，30吨钢材");
        EXPECT_EQ(row.user_id, 1001);
        EXPECT_EQ(row.from_city, "杭州");
        EXPECT_EQ(row.to_city, "杭州");
        EXPECT_EQ(row.phone, "13800000001");
        EXPECT_EQ(row.state, "正常");
        EXPECT_NE(row.ext.find("\"CreateCity\":\"杭州\""), std::string::npos) << row.ext;
        // Rows carry two numbers for the same notice; the tests below use one or the other
        // depending on the call.
        EXPECT_EQ(row.global_id, row.id + 100000000);
    }
    EXPECT_EQ(searcher.wait_sign(12).message, "杭州到长沙，30吨钢材");

    // The 太原 follower's first live row is 太原's own: the 杭州 notice never reached it.
    publish("", 2, "太原", "太原车源");
    EXPECT_EQ(t.wait_sign(10).message, "太原车源");
}

// The server must hold the flood back for a follower that does not read, neither dropping notices
// nor closing the connection.
TEST_F(InfoServerTest, AFloodGoesAtThePaceItsFollowersRead) {
    RawSession s(server.sotp_port());
    ASSERT_EQ(s.login("demo"), 0);
    s.call("CityChange", 3,
           {{"City", "string", "杭州"}, {"CityID", "int", "571"}, {"Type", "int", "0"}});
    ASSERT_TRUE(s.next_sign(3));
    // A flood for an unknown city is refused at once.
    EXPECT_FALSE(server.info().flood("无此城市", 10));

    // About 25 MB of notices, more than the socket buffers and the server's limit of
    // unsent output per connection hold.
    constexpr std::uint64_t kCount = 40000;
    ASSERT_TRUE(server.info().flood("杭州", kCount));
    // The session has read nothing yet: the flood waits for it.
    EXPECT_GT(server.info().stats().flood_left, 0u);
    std::uint64_t received = 0;
    // Each round expects one live row, so a lost notice would end the loop with a failed
    // assertion, and its index is printed.
    while (received < kCount) {
        ASSERT_TRUE(s.next_sign(10)) << received;
        ++received;
    }
    const InfoServerStats done = server.info().stats();
    EXPECT_EQ(done.flood_left, 0u);
    // Reading slowly must not count as misbehaviour.
    EXPECT_EQ(done.closed_for_misbehaviour, 0u);
}

// Each account leads to a different result for the same notice, so the codes can be compared
// directly.
TEST_F(InfoServerTest, PublishingResults) {
    const Params notice = {{"Type", "int", "1"},
                           {"CityID", "int", "571"},
                           {"SendToCity", "string", "杭州"},
                           {"StartCity", "string", "杭州"},
                           {"Msg", "string", "杭州到上海，10吨"},
                           {"Tel", "string", "13800000000"}};
    // -999 stands for a missing answer. It lies outside the codes expected here, so a timeout
    // cannot pass as a refusal.
    auto result = [](RawSession& s, const char* api, std::int32_t sign, const Params& p) {
        s.call(api, sign, p);
        auto answer = s.next_sign(sign);
        return answer ? answer->parsed->get_result() : -999;
    };
    RawSession tester(server.sotp_port());
    ASSERT_EQ(tester.login("tester"), 0);
    EXPECT_EQ(result(tester, "LogisticInfoSend", 7, notice), 1);

    RawSession demo(server.sotp_port());
    ASSERT_EQ(demo.login("demo"), 0);
    EXPECT_EQ(result(demo, "LogisticInfoSend", 7, notice), 0);
    // The interval applies to sending alone; the re-publishing right after it is accepted.
    EXPECT_EQ(result(demo, "LogisticInfoSend", 7, notice), 3);    // within the interval
    EXPECT_EQ(result(demo, "LogisticInfoReSend", 8, notice), 0);  // re-publishing is not paced
    Params missing = notice;
    // Removes Tel, the last parameter in the list above; if the list is reordered, another field
    // goes missing.
    missing.pop_back();
    EXPECT_EQ(result(demo, "LogisticInfoReSend", 8, missing), -1);

    RawSession single(server.sotp_port());
    // The send uses up the first of the two notices and the re-publishing the second, so the third
    // is refused with 2. Re-publishing is used for the later ones because another send would meet
    // the interval first.
    ASSERT_EQ(single.login("single"), 0);  // two notices a day
    EXPECT_EQ(result(single, "LogisticInfoSend", 7, notice), 0);
    EXPECT_EQ(result(single, "LogisticInfoReSend", 8, notice), 0);
    EXPECT_EQ(result(single, "LogisticInfoReSend", 8, notice), 2);

    RawSession nobody(server.sotp_port());
    nobody.open();
    EXPECT_EQ(result(nobody, "LogisticInfoSend", 7, notice), -1);  // not logged in
}

// Follows one notice from listing to deletion. The phone is asked for with the row's id, while
// viewing, trading and deleting take the global id that publish returned.
TEST_F(InfoServerTest, OwnNoticesPhoneProfileAndViews) {
    TestClient demo(server.sotp_port(), "demo");
    const std::int32_t mine = publish("demo", 1, "杭州", "我的货源");
    publish("demo2", 1, "杭州", "别人的货源");

    ASSERT_TRUE(demo->GetMyMsg());
    // The count comes under sign 22 and the rows under sign 11; the notice of demo2 must not be
    // counted.
    EXPECT_EQ(demo.wait_sign(22).msg_count, 1);
    Seen row = demo.wait_sign(11);
    EXPECT_EQ(row.global_id, mine);
    EXPECT_EQ(row.message, "我的货源");

    ASSERT_TRUE(demo->GetInfoPhone(row.id));
    EXPECT_EQ(demo.wait_sign(13).phone, "13900000000");
    ASSERT_TRUE(demo->ExtractMsg(mine, row.message));
    EXPECT_EQ(demo.wait_sign(24).result, 0);

    ASSERT_TRUE(demo->GetUserInfo(1005));
    EXPECT_EQ(demo.wait_sign(9).company, "长沙万里物流");
    ASSERT_TRUE(demo->GetUserInfo(100123));  // a generated publisher has a profile too
    EXPECT_FALSE(demo.wait_sign(9, 2).company.empty());
    ASSERT_TRUE(demo->GetUserInfo(7));
    // Number 7 belongs to no user, which gives result 1.
    EXPECT_EQ(demo.wait_sign(9, 3).result, 1);

    TestClient other(server.sotp_port(), "demo2");
    ASSERT_TRUE(other->DeleteMyMsg(mine));
    // The refused deletion must leave the notice intact, since its owner can still mark it as
    // traded and delete it afterwards.
    EXPECT_EQ(other.wait_sign(21).result, 2);  // not the publisher
    ASSERT_TRUE(demo->TradedMyMsg(mine));
    EXPECT_EQ(demo.wait_sign(25).result, 0);
    ASSERT_TRUE(demo->DeleteMyMsg(mine));
    EXPECT_EQ(demo.wait_sign(21).result, 0);

    // A deleted notice leaves the stream; the owner's list still shows it as deleted.
    ASSERT_TRUE(demo->CityChange("杭州", 0));
    // What remains in the stream is the notice of demo2.
    EXPECT_EQ(demo.wait_sign(3).msg_count, 1);
    ASSERT_TRUE(demo->GetMyMsg());
    // The second row under sign 11 belongs to the second listing; the first one still had the old
    // state.
    Seen again = demo.wait_sign(11, 2);
    EXPECT_EQ(again.state, "已删除");
}

// Written as raw text because the client would not send unknown session ids or calls without a
// session.
TEST_F(InfoServerTest, SessionAnswers) {
    RawSession s(server.sotp_port());
    const std::string sid = s.open();
    EXPECT_EQ(sid.size(), 32u);

    s.send_text("ACTIVE SOTP/2.0\nCid: 2\nSid: " + sid + "\n");
    auto known = s.next();
    ASSERT_TRUE(known);
    // A keep-alive is answered with a result and the same Cid, and must not look like a call from
    // the server.
    EXPECT_FALSE(known->parsed->is_call_message());
    EXPECT_EQ(known->parsed->get_result(), 0);
    EXPECT_NE(known->text.find("\nCid: 2\n"), std::string::npos);

    s.send_text("ACTIVE SOTP/2.0\nCid: 3\nSid: 0123456789abcdef\n");
    auto unknown = s.next();
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->parsed->has_result());
    EXPECT_EQ(unknown->parsed->get_result(), -103);

    // A call naming a session this connection does not hold.
    s.send_text("CALL SOTP/2.0\nSid: feedface\nCid: 4\nSign: 13\nApi: GetInfoPhone\n");
    auto stale = s.next();
    ASSERT_TRUE(stale);
    // Even a call refused for its session is answered with its own sign, so that the caller can
    // tell which call failed.
    EXPECT_EQ(stale->parsed->get_sign(), 13);
    EXPECT_EQ(stale->parsed->get_result(), -103);

    // The session-less form is accepted and answered with the call's Cid.
    RawSession bare(server.sotp_port());
    // No session is opened before this call. pl gives the length of the value on the following
    // line: 4 for "demo", 7 for "demo123".
    bare.send_text(
        "CALL SOTP/2.0\nApp: Logistics\nUa: ;pwd=;enc=\nCid: 9\nSign: 1\nApi: AccRegister\n"
        "Pv: Account;pt=string;pl=4\ndemo\nPv: Password;pt=string;pl=7\ndemo123\n");
    auto login = bare.next_sign(1);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->parsed->get_result(), 0);
    EXPECT_NE(login->text.find("\nCid: 9\n"), std::string::npos);
}

// The inner block ends the first server before the second one opens the same folder. The folder
// object is declared first, so it outlives both servers.
TEST(InfoServerPersistence, NoticesSurviveARestartWithADataFolder) {
    TempDir dir;
    std::int32_t id = 0;
    {
        TestServer first(dir.path());
        ASSERT_TRUE(
            first.info().publish_as("nantong", 1, "南通", "", "南通到上海，5吨", "13900000001"));
        auto second = first.info().publish_as("", 2, "南通", "", "南通车源", "13900000002");
        ASSERT_TRUE(second);
        // publish_as returns the global id, while GetInfoPhone below expects the id used in rows.
        id = *second - 100000000;
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) / "notices.db"));
    TestServer again(dir.path());
    TestClient c(again.sotp_port(), "nantong");
    ASSERT_TRUE(c->CityChange("南通", 0));
    EXPECT_EQ(c.wait_sign(3).msg_count, 2);
    // The first row is the newest notice, so the order of publishing has survived along with the
    // texts.
    EXPECT_EQ(c.wait_sign(2).message, "南通车源");
    ASSERT_TRUE(c->GetInfoPhone(id));
    EXPECT_EQ(c.wait_sign(13).phone, "13900000002");
}

}  // namespace
}  // namespace kemo::testing
