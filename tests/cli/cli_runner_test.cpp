/*
 * Drives CliRunner on a real CgcBaseClient over loopback against a fake SOTP server whose answers
 * the tests script frame by frame. run() blocks on a background thread while the test thread waits
 * for each API call, sends the raw reply and any notices, and finally takes the exit code from
 * finish(). The steps keep one order: start(), answer_login(), the command's own call, its
 * answers, finish(). out and err are string streams without a lock, so they are read after run()
 * has returned. The last test has no server and calls run() on its own thread.
 */
#include "cli_runner.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <future>
#include <sstream>

#include "clientcomm/cgc_base_client.h"
#include "fake_sotp_server.h"

namespace kemo::cli {
namespace {

using namespace std::chrono_literals;
using kemo::testing::FakeSotpServer;
using kemo::testing::pv;

// Only the sign, line number, text and time vary. The fixed cities and telephone come back in the
// expected text lines as "杭州 -> 上海" and "Tel: 13800000000", so a change here changes those
// expectations too.
std::string notice(int sign, int line, const std::string& message, const std::string& time) {
    return "CALL SOTP/2.0 0\nCid: 0\nSign: " + std::to_string(sign) + "\n" +
           pv("FromCity", "string", "杭州") + pv("GlobalID", "int", "900") +
           pv("LineNum", "int", std::to_string(line)) + pv("Message", "string", message) +
           pv("Phone", "string", "13800000000") + pv("SendTime", "string", time) +
           pv("ToCity", "string", "上海");
}

class CliRunnerTest : public ::testing::Test {
  protected:
    // Runs the command in the background against the fake server.
    void start(std::vector<std::string> args) {
        // The common options go in front, so the command and its own arguments stay together at
        // the end. The 3 seconds are what the timeout tests measure against.
        args.insert(args.begin(), {"--user", "demo", "--timeout", "3"});
        ParseResult parsed = parse_options(args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        ClientSettings settings;
        settings.sotp_port = server.port();
        settings.probing = false;
        // Short waits keep the test that drops its connection fast.
        settings.reconnect_wait = 20ms;
        settings.fallback_probe_wait = 20ms;
        client = std::make_unique<CgcBaseClient>(settings);
        client->set_app_name("Logistics");
        client->set_server_address("127.0.0.1");
        client->set_server_forced(true);
        runner = std::make_unique<CliRunner>(*parsed.options, *client, out, err);
        // The runner gets the server's messages as a handler, so it is registered before run() can
        // bring about the login.
        client->add_handler(runner.get());
        // The async policy matters: a deferred task would not begin until get(), and the test
        // thread would wait for a login call that never comes.
        status = std::async(std::launch::async, [this] { return runner->run("demo123"); });
    }
    // Plays the server's side of the login under sign 1. Result 0 lets the command go on. The
    // Message field is left out when empty, so the runner has to find its own text.
    void answer_login(int result, const std::string& message = "") {
        auto call = server.wait_for_api("AccRegister");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->parsed->get_string("Account"), "demo");
        server.send("CALL SOTP/2.0 " + std::to_string(result) + "\nCid: 2\nSign: 1\n" +
                    (message.empty() ? "" : pv("Message", "string", message)));
    }
    // Collects the exit code, then unregisters the runner before the client is destroyed. get()
    // leaves the future invalid, which tells TearDown() that nothing is running any more. The
    // runner and both streams stay, so the output can still be checked.
    int finish() {
        EXPECT_EQ(status.wait_for(10s), std::future_status::ready);
        int code = status.get();
        client->remove_handler(runner.get());
        client.reset();
        return code;
    }
    // A test that left early on a failed ASSERT still has run() going. It is interrupted and
    // joined here, while the client and the runner still exist.
    void TearDown() override {
        if (status.valid()) {
            runner->interrupt();
            finish();
        }
    }

    // Members are destroyed from the bottom up, so the server goes last, after the client that
    // connects to it.
    FakeSotpServer server;
    std::unique_ptr<CgcBaseClient> client;
    std::unique_ptr<CliRunner> runner;
    std::ostringstream out, err;
    std::future<int> status;
};

// --count 3 spans both connections: one notice arrives before the drop and two after it, and the
// third ends the command. The second CityChange call gets no count answer, so a single count line
// is expected.
TEST_F(CliRunnerTest, FollowPrintsNoticesAsJsonAndFollowsAgainAfterAReconnection) {
    start({"--json", "follow", "杭州", "--type", "1", "--count", "3"});
    answer_login(0);
    auto city = server.wait_for_api("CityChange");
    ASSERT_TRUE(city);
    // The command line names the city, while the call carries its number.
    EXPECT_EQ(city->parsed->get_int("CityID"), 571);
    EXPECT_EQ(city->parsed->get_int("Type"), 1);
    server.send("CALL SOTP/2.0 0\nCid: 3\nSign: 3\n" + pv("MsgCount", "int", "-5"));
    server.send(notice(2, 0, "第一条", "2026-12-12 09:30:15"));

    server.drop_connections();  // the client reconnects, logs in again and follows again
    answer_login(0);
    ASSERT_TRUE(server.wait_for_api("CityChange"));
    server.send(notice(10, 0, "实时一条", "2026-12-12 09:31:00"));
    // Its time is earlier than that of the notice before it, yet it must come out last: lines are
    // printed as they arrive and not sorted by time.
    server.send(notice(2, 1, "第二条", "2026-12-12 09:29:00"));
    EXPECT_EQ(finish(), kOk);

    std::istringstream lines(out.str());
    std::vector<Json::Value> objects;
    for (std::string line; std::getline(lines, line);) {
        Json::Value value;
        ASSERT_TRUE(Json::Reader().parse(line, value)) << line;
        objects.push_back(value);
    }
    // One count line and three notices.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]["count"].asInt(), 0);  // a negative count reads as 0
    EXPECT_EQ(objects[1]["sign"].asInt(), 2);
    EXPECT_EQ(objects[1]["Message"].asString(), "第一条");
    EXPECT_EQ(objects[1]["SendTime"].asString(), "2026-12-12 09:30:15");
    EXPECT_EQ(objects[1]["GlobalID"].asInt(), 900);
    EXPECT_EQ(objects[2]["sign"].asInt(), 10);
    EXPECT_EQ(objects[2]["SendTime"].asString(), "09:31:00");  // live: time of day only
    EXPECT_EQ(objects[3]["LineNum"].asInt(), 1);
}

// Without --count the command ends by itself once the two lines that the server announced have
// come.
TEST_F(CliRunnerTest, SearchPrintsTheCountAndTheFirstPageReadably) {
    start({"search", "--cities", "杭州,北京", "--key1", "钢材"});
    answer_login(0);
    auto call = server.wait_for_api("SearchMsg");
    ASSERT_TRUE(call);
    // City names become area codes joined by a comma, in the order given.
    EXPECT_EQ(call->parsed->get_string("FromCity"), "0571,010");
    // The keyword goes out with "|公告" added to what the user typed.
    EXPECT_EQ(call->parsed->get_string("KeyWord1"), "钢材|公告");
    server.send("CALL SOTP/2.0 0\nCid: 3\nSign: 6\n" + pv("MsgCount", "int", "2"));
    server.send(notice(11, 0, "钢材 10吨", "2026-12-12 09:30:15"));
    server.send(notice(11, 1, "钢材 20吨", "2026-12-12 09:20:00"));
    EXPECT_EQ(finish(), kOk);
    EXPECT_EQ(out.str(),
              "count: 2\n"
              "[2026-12-12 09:30:15] 杭州 -> 上海 | 钢材 10吨 | Tel: 13800000000\n"
              "[2026-12-12 09:20:00] 杭州 -> 上海 | 钢材 20吨 | Tel: 13800000000\n");
}

// A message from the server takes precedence over the built-in text: result -1 shows "帐号已过期" when
// that was sent and "服务器错误！" when nothing was. Result 11 has a text of its own.
TEST_F(CliRunnerTest, LoginFailuresExitWithThreeAndTheMessage) {
    struct Case {
        int result;
        std::string server_message;
        std::string shown;
    } const cases[] = {
        {11, "", "用户名或密码错误！"},
        {-1, "帐号已过期", "帐号已过期"},
        {-1, "", "服务器错误！"},
    };
    for (const auto& c : cases) {
        start({"mine"});
        answer_login(c.result, c.server_message);
        EXPECT_EQ(finish(), kLoginFailed);
        EXPECT_NE(err.str().find(c.shown), std::string::npos) << err.str();
        // The stream outlives the round, and an old text in it could satisfy the next search.
        err.str("");
    }
}

TEST_F(CliRunnerTest, PublishReportsTheResult) {
    start({"publish", "--type", "2", "--from", "杭州", "--to", "上海", "--tel", "139", "求货"});
    answer_login(0);
    auto call = server.wait_for_api("LogisticInfoSend");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->parsed->get_string("Msg"), "求货");
    // The answer carries no message, so the printed sentence is chosen from result 2 alone. It
    // goes to standard output although the command fails.
    server.send("CALL SOTP/2.0 2\nCid: 3\nSign: 7\n");
    EXPECT_EQ(finish(), kFailed);
    EXPECT_EQ(out.str(), "result 2: 您今天发布信息条数已达上限！\n");
}

TEST_F(CliRunnerTest, PhoneAnswerIsPrinted) {
    start({"--json", "phone", "77"});
    answer_login(0);
    auto call = server.wait_for_api("GetInfoPhone");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->parsed->get_int("MsgID"), 77);
    server.send("CALL SOTP/2.0 0\nCid: 3\nSign: 13\n" + pv("Phone", "string", "0571-88888888"));
    EXPECT_EQ(finish(), kOk);
    // The whole line can be compared because JsonCpp keeps the members of an object sorted by key.
    EXPECT_EQ(out.str(), "{\"Phone\":\"0571-88888888\",\"result\":0,\"sign\":13}\n");
}

// The server announces 5 lines and the user wants 3, so 3 are awaited. Only 2 come: they are
// printed all the same, and the shortfall is reported on standard error.
TEST_F(CliRunnerTest, AListThatStaysShortOfItsCountEndsAtTheTimeout) {
    start({"search", "--count", "3"});  // --timeout 3
    answer_login(0);
    ASSERT_TRUE(server.wait_for_api("SearchMsg"));
    const auto sent = std::chrono::steady_clock::now();
    server.send("CALL SOTP/2.0 0\nCid: 3\nSign: 6\n" + pv("MsgCount", "int", "5"));
    server.send(notice(11, 0, "第一行", "2026-12-12 09:30:15"));
    server.send(notice(11, 1, "第二行", "2026-12-12 09:20:00"));
    EXPECT_EQ(finish(), kFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 6s);
    EXPECT_EQ(out.str(),
              "count: 5\n"
              "[2026-12-12 09:30:15] 杭州 -> 上海 | 第一行 | Tel: 13800000000\n"
              "[2026-12-12 09:20:00] 杭州 -> 上海 | 第二行 | Tel: 13800000000\n");
    EXPECT_NE(err.str().find("2 of 3 lines came before the timeout"), std::string::npos)
        << err.str();
}

// Messages that are not the awaited answer keep coming; the wait still ends at --timeout.
TEST_F(CliRunnerTest, OtherMessagesDoNotStretchTheTimeout) {
    // The cases cover both waits: for the first answer, and for the lines after a count. In the
    // second case the server has 4 and --count asks for 2, hence "0 of 2".
    struct Case {
        std::vector<std::string> command;
        std::string api;
        std::string first_answer;  // sent before the other messages, if any
        std::string error;
    } const cases[] = {
        {{"phone", "77"}, "GetInfoPhone", "", "no answer from the server"},
        {{"mine", "--count", "2"},
         "GetMyMsg",
         "CALL SOTP/2.0 0\nCid: 3\nSign: 22\n" + pv("MsgCount", "int", "4"),
         "0 of 2 lines came before the timeout"},
        {{"search"}, "SearchMsg", "", "no answer from the server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        start(c.command);  // --timeout 3
        answer_login(0);
        ASSERT_TRUE(server.wait_for_api(c.api));
        // Taken after the call was seen, so slightly later than the start of the runner's own
        // wait. The lower bound below is therefore 2900 ms and not the full 3 seconds.
        const auto sent = std::chrono::steady_clock::now();
        if (!c.first_answer.empty()) server.send(c.first_answer);
        // Live notices of a city, every 200 ms, for longer than the timeout.
        while (status.wait_for(200ms) != std::future_status::ready &&
               std::chrono::steady_clock::now() - sent < 8s) {
            server.send(notice(10, 0, "实时", "2026-12-12 09:31:00"));
        }
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_GE(took, 2900ms);
        // The loop above gives up after 8 seconds, so a wait that the notices keep extending fails
        // here instead of hanging the test.
        EXPECT_LT(took, 6s);
        EXPECT_EQ(finish(), kFailed);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        out.str("");
        err.str("");
    }
}

// Covers the case without any connection: run() has to give up by itself after --timeout 1 and
// return its own exit code.
TEST(CliRunnerUnreachable, ExitsWithFourWhenNothingAnswers) {
    ParseResult parsed = parse_options({"--user", "demo", "--timeout", "1", "mine"});
    ASSERT_TRUE(parsed.options);
    ClientSettings settings;
    settings.sotp_port = 1;  // nothing listens there
    settings.probing = false;
    settings.reconnect_wait = 20ms;
    settings.fallback_probe_wait = 20ms;
    CgcBaseClient client(settings);
    client.set_app_name("Logistics");
    client.set_server_address("127.0.0.1");
    client.set_server_forced(true);
    std::ostringstream out, err;
    CliRunner runner(*parsed.options, client, out, err);
    client.add_handler(&runner);
    EXPECT_EQ(runner.run("x"), kUnreachable);
    EXPECT_NE(err.str().find("cannot be reached"), std::string::npos);
    // The runner is declared after the client and so is destroyed first. The client is stopped and
    // the handler removed before that happens.
    client.stop();
    client.remove_handler(&runner);
}

}  // namespace
}  // namespace kemo::cli
