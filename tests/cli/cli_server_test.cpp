// kemo-cli against the reference server: why a publication is refused or what the server
// answered, lists that end when they are complete, and notices of the service while
// following.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <cstdio>
#include <future>
#include <sstream>

#include "cli_runner.h"
#include "market/market_time.h"
#include "server_fixture.h"

namespace kemo::cli {
namespace {

using namespace std::chrono_literals;
using kemo::testing::TestClient;
using kemo::testing::TestServer;
using Clock = std::chrono::steady_clock;

// Takes the port of the test server and keeps the reconnection waits at 20 ms, so that a case does
// not spend its time limit on them.
ClientSettings local_client(std::uint16_t port) {
    ClientSettings s;
    s.sotp_port = port;
    s.probing = false;
    s.reconnect_wait = 20ms;
    s.fallback_probe_wait = 20ms;
    return s;
}

// The client is only configured here and not started. Handlers can therefore be added before run()
// starts it, and one client can serve several commands in turn.
std::unique_ptr<CgcBaseClient> make_client(std::uint16_t port) {
    auto client = std::make_unique<CgcBaseClient>(local_client(port));
    client->set_app_name("Logistics");
    client->set_server_address("127.0.0.1");
    client->set_server_forced(true);
    return client;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a parse
// error the caller goes on with default options, and the failure is already recorded.
Options options_for(const std::vector<std::string>& args) {
    ParseResult parsed = parse_options(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    return parsed.options.value_or(Options{});
}

// Expects one JSON document per line. A line that does not parse is recorded as a failure but
// still adds a value, so the size of the result remains the number of lines printed.
std::vector<Json::Value> json_lines(const std::string& text) {
    std::vector<Json::Value> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        Json::Value value;
        EXPECT_TRUE(Json::Reader().parse(line, value)) << line;
        values.push_back(value);
    }
    return values;
}

// The condition is tested before the clock, so it is checked at least once however short the
// timeout is. Between checks it sleeps 20 ms, which is also about how late a change may be
// noticed.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// What one command printed and returned.
struct Outcome {
    int status = -1;
    std::string out, err;
    std::chrono::milliseconds took{0};
};

// Runs one command on `client` (started by the runner, stopped afterwards so that the
// same client can run the next one). `first` sees every message before the runner.
Outcome run_command(CgcBaseClient& client, const Options& options,
                    CgcClientHandler* first = nullptr) {
    std::ostringstream out, err;
    CliRunner runner(options, client, out, err);
    // The order of registration decides who sees a message first, and StopAfterLogin depends on
    // being ahead of the runner.
    if (first) client.add_handler(first);
    client.add_handler(&runner);
    const auto start = Clock::now();
    Outcome o;
    o.status = runner.run("demo123");
    // Measured around run() alone, so the time that stop() takes does not count against the limits
    // in the tests.
    o.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // The client outlives this function but the runner and the streams do not, so the session is
    // stopped and the handlers are removed before returning.
    client.stop();
    client.remove_handler(&runner);
    if (first) client.remove_handler(first);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// Ends the session as soon as the login is answered: the connection is gone by the
// time the command makes its call.
class StopAfterLogin : public CgcClientHandler {
  public:
    explicit StopAfterLogin(IClient& client) : client_(client) {}
    void on_message(const IResponse& m) override {
        // Reacts only to a successful login answer, sign 1 with result 0. Because this handler
        // comes before the runner, the session has ended by the time the runner learns of the
        // login and tries to publish.
        if (!m.is_open() && m.get_sign() == 1 && m.get_result() == 0) client_.stop();
    }

  private:
    IClient& client_;
};

// ---- publish ---------------------------------------------------------------------

enum class Before {
    Nothing,
    OtherClientPublished,  // the account published a moment ago from elsewhere
    DailyLimitUsed,        // the account's notices of the day are used up
    ThisClientPublished,   // this client published a moment ago
    SessionEnds,           // the session ends between the login and the call
};

// Each row describes one of two outcomes, and `result` selects which. When it is set, the server
// answered and answer_line holds the text output. When it is nullopt, the client refused the call
// and refused, field and reason apply.
struct PublishCase {
    const char* name;
    const char* account;
    Before before;
    std::string to, from, tel, message;
    int status;
    // An answer of the server: its result and the line printed. A refusal: its kind, the
    // field it names, and a piece of the reason on standard error.
    std::optional<int> result;
    std::string answer_line;
    std::string refused, field, reason;
};

// The table below copies these strings while it is being initialized. Objects in one source file
// are initialized from top to bottom, so they must stay above it.
const std::string kLongMessage = [] {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "货";  // 2,000 bytes in GBK
    return text;
}();
// Lies between two limits: 1001 bytes pass the client and are refused by the server with result
// -1, whereas the 2000 bytes of kLongMessage never leave the client.
const std::string kMessageOverServerLimit = std::string(1001, 'x');  // fits the call
// Digits take one byte each in GBK, so the refusal must name exactly 1990 bytes.
const std::string kLongTel = std::string(1990, '1');

// The first five rows are answers of the server and the rest are refusals by the client. Two rows
// look alike but differ in who objects: after a publication from elsewhere the server answers 3,
// while after one by this client the client itself refuses. The reason for the throttled row stops
// after "wait " because the number of seconds varies; the test checks that number separately.
const PublishCase kPublishCases[] = {
    {"accepted", "demo", Before::Nothing, "上海", "杭州", "13800000000", "杭州到上海 10吨钢材", kOk,
     0, "result 0: 信息发布成功！\n", "", "", ""},
    {"test user", "tester", Before::Nothing, "上海", "杭州", "13800000000", "钢材", kFailed, 1,
     "result 1: 测试用户不允许发布信息！\n", "", "", ""},
    {"daily limit", "single", Before::DailyLimitUsed, "上海", "杭州", "13800000000", "钢材",
     kFailed, 2, "result 2: 您今天发布信息条数已达上限！\n", "", "", ""},
    {"too often for the server", "demo", Before::OtherClientPublished, "上海", "杭州",
     "13800000000", "钢材", kFailed, 3, "result 3: 您发布信息过于频繁！\n", "", "", ""},
    {"refused by the server", "demo", Before::Nothing, "上海", "杭州", "13800000000",
     kMessageOverServerLimit, kFailed, -1,
     "result -1: 因网络错误，信息发布失败，请重新发布！ (信息内容过长)\n", "", "", ""},
    {"empty message", "demo", Before::Nothing, "上海", "杭州", "13800000000", "", kFailed,
     std::nullopt, "", "empty_field", "MESSAGE", "MESSAGE is empty"},
    {"empty telephone", "demo", Before::Nothing, "上海", "杭州", "", "钢材", kFailed, std::nullopt,
     "", "empty_field", "--tel", "--tel is empty"},
    {"empty send-to city", "demo", Before::Nothing, "", "杭州", "13800000000", "钢材", kFailed,
     std::nullopt, "", "empty_field", "--to", "--to is empty"},
    {"message too long for one call", "demo", Before::Nothing, "上海", "杭州", "13800000000",
     kLongMessage, kFailed, std::nullopt, "", "too_long", "MESSAGE",
     "MESSAGE is too long: 2000 bytes in GBK"},
    {"telephone too long for one call", "demo", Before::Nothing, "上海", "杭州", kLongTel, "钢材",
     kFailed, std::nullopt, "", "too_long", "--tel", "--tel is too long: 1990 bytes in GBK"},
    {"throttled by the client", "demo", Before::ThisClientPublished, "上海", "杭州", "13800000000",
     "再来一条", kFailed, std::nullopt, "", "throttled", "",
     "the account publishes at most once every 60 seconds; wait "},
    {"session gone", "demo", Before::SessionEnds, "上海", "杭州", "13800000000", "钢材", kFailed,
     std::nullopt, "", "not_logged_in", "", "not connected to the server or not logged in"},
};

// Brings the account into the state that a case needs. SessionEnds needs nothing here, since
// StopAfterLogin acts during the command itself. A failed ASSERT leaves only this function, so the
// caller asks for fatal failures afterwards.
void prepare(Before before, TestServer& server, CgcBaseClient& client, const char* account) {
    switch (before) {
        case Before::Nothing:
        case Before::SessionEnds:
            break;
        case Before::OtherClientPublished: {
            // Publishes through a separate client, so the client under test knows nothing of it
            // and sends its own call. That is what lets the server's result 3 be seen. The answer
            // is awaited first, so that the server has counted this publication before the command
            // runs.
            TestClient other(server.sotp_port(), account);
            ASSERT_TRUE(other->LogisticInfoSend(1, "上海", "杭州", "先发的一条", "13800000000"));
            ASSERT_EQ(other.wait_sign(7).result, 0);
            break;
        }
        case Before::DailyLimitUsed: {
            {
                // The inner block exists to end this session: the wait below it would otherwise
                // never see the number of logged-in sessions fall to 0.
                TestClient other(server.sotp_port(), account);
                for (const char* text : {"第一条", "第二条"}) {
                    // Sent as re-publications, whose answers come under sign 8. Both must be
                    // accepted with result 0, since together they use up the account's day and
                    // make the command's own attempt the one that gets result 2.
                    ASSERT_TRUE(other->LogisticInfoReSend(1, "上海", "杭州", text, "13800000000"));
                }
                const auto answers = other.handler().wait_for(kemo::testing::sign_is(8), 2);
                ASSERT_EQ(answers.size(), 2u);
                for (const auto& a : answers) ASSERT_EQ(a.result, 0);
            }
            // The account takes one session at a time: wait until that one has gone.
            ASSERT_TRUE(wait_until([&] { return server.info().stats().logged_in == 0; }));
            break;
        }
        case Before::ThisClientPublished: {
            Options first = options_for({"--user", account, "publish", "--type", "1", "--from",
                                         "杭州", "--to", "上海", "--tel", "13800000000", "第一条"});
            // Must run on the very client that the test uses afterwards, because the limit of one
            // publication in 60 seconds is kept by that client.
            const Outcome o = run_command(client, first);
            ASSERT_EQ(o.status, kOk) << o.err;
            break;
        }
    }
}

TEST(CliPublishAgainstServer, ReportsTheServersAnswerOrWhyTheClientRefused) {
    for (const PublishCase& c : kPublishCases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (json ? " (--json)" : ""));
            // A new server for each case and each output form, so that no published notice, daily
            // limit or session carries over from the round before.
            TestServer server;
            auto client = make_client(server.sotp_port());
            prepare(c.before, server, *client, c.account);
            if (::testing::Test::HasFatalFailure()) return;
            // Taken after prepare(), so notices published as preparation are left out of the
            // difference. In the throttled case one was already accepted, and the difference must
            // still be 0.
            const std::uint64_t published_before = server.info().stats().published;

            // The "x" arguments only get the command past the parser. The fields of the case
            // replace them below.
            std::vector<std::string> args = {"--user", c.account, "--timeout", "10"};
            if (json) args.push_back("--json");
            for (const char* a :
                 {"publish", "--type", "1", "--from", "x", "--to", "x", "--tel", "x"}) {
                args.push_back(a);
            }
            args.push_back("x");
            Options options = options_for(args);
            // Set directly: the command line already refuses empty fields as a usage error.
            options.to_city = c.to;
            options.from_city = c.from;
            options.tel = c.tel;
            options.message = c.message;

            StopAfterLogin stopper(*client);
            // The stopper exists in every round but is registered only for SessionEnds; in the
            // other cases it sees no message and has no effect.
            const Outcome o =
                run_command(*client, options, c.before == Before::SessionEnds ? &stopper : nullptr);
            EXPECT_EQ(o.status, c.status) << o.err;
            const std::uint64_t published = server.info().stats().published - published_before;

            if (c.result) {
                // The server's own counter confirms the printed result: one new notice for result
                // 0, none for the other results.
                EXPECT_EQ(published, *c.result == 0 ? 1u : 0u);
                if (json) {
                    const auto lines = json_lines(o.out);
                    ASSERT_EQ(lines.size(), 1u) << o.out;
                    // Sign 7 marks the answer to a publication.
                    EXPECT_EQ(lines[0]["sign"].asInt(), 7);
                    EXPECT_EQ(lines[0]["result"].asInt(), *c.result);
                    EXPECT_FALSE(lines[0].isMember("refused"));
                } else {
                    EXPECT_EQ(o.out, c.answer_line);
                }
                // What the server answered goes to standard output even when it declines. Standard
                // error stays empty, although the exit status may be kFailed.
                EXPECT_EQ(o.err, "");
                continue;
            }
            // A refusal: nothing reached the server, and nothing waited for an answer.
            EXPECT_EQ(published, 0u);
            // Half of --timeout 10: a command that waited for an answer after the refusal would
            // take longer than this.
            EXPECT_LT(o.took, 5s);
            EXPECT_NE(o.err.find("kemo-cli: publish refused: " + c.reason), std::string::npos)
                << o.err;
            // The word must not appear, so that a refusal by the client cannot be read as an
            // answer of the server.
            EXPECT_EQ(o.err.find("result"), std::string::npos) << o.err;
            if (!json) {
                // In text form a refusal appears only on standard error. With --json it is
                // reported on both streams.
                EXPECT_EQ(o.out, "");
                continue;
            }
            const auto lines = json_lines(o.out);
            ASSERT_EQ(lines.size(), 1u) << o.out;
            EXPECT_EQ(lines[0]["refused"].asString(), c.refused);
            EXPECT_FALSE(lines[0].isMember("result"));
            // A missing member reads as null, and null as an empty string. The refusals that
            // concern no field can therefore expect "" whether or not "field" is printed.
            EXPECT_EQ(lines[0]["field"].asString(), c.field);
            if (c.refused == "throttled") {
                // Just published: almost the whole interval is left.
                EXPECT_GE(lines[0]["seconds"].asInt(), 50);
                EXPECT_LE(lines[0]["seconds"].asInt(), 60);
                // The sentence and the JSON document must name the same number of seconds.
                EXPECT_NE(o.err.find("wait " + lines[0]["seconds"].asString() + " more seconds"),
                          std::string::npos)
                    << o.err;
            }
        }
    }
}

// ---- mine and search ---------------------------------------------------------------

struct ListCase {
    const char* name;
    const char* account;  // publishes the notices ("" for networked notices)
    int notices;          // notices published before the command
    std::vector<std::string> command;
    int count;  // the count the server answers
    int lines;  // lines printed
};

// The rows lie on both sides of the page size of 30 and include an empty result, where the count
// line is all that is printed.
const ListCase kListCases[] = {
    {"mine, fewer lines than --count", "demo", 2, {"mine", "--count", "5"}, 2, 2},
    {"mine, the first page without --count", "demo", 35, {"mine"}, 35, 30},
    {"mine, every line over two pages", "demo", 35, {"mine", "--count", "35"}, 35, 35},
    {"search, --count over two pages",
     "",
     45,
     {"search", "--key1", "钢卷", "--count", "40"},
     45,
     40},
    {"search, fewer lines than --count",
     "",
     35,
     {"search", "--key1", "钢卷", "--count", "50"},
     35,
     35},
    {"search, nothing found", "", 0, {"search", "--key1", "钢卷", "--count", "3"}, 0, 0},
};

TEST(CliListsAgainstServer, EndWhenEveryLineHasCome) {
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.name);
        TestServer server;
        for (int i = 0; i < c.notices; ++i) {
            // Put directly into the server rather than sent by a client, so 35 notices of one
            // account can follow each other without meeting the limits on publishing. The number
            // in the text makes each one different.
            ASSERT_TRUE(server.info().publish_as(
                c.account, 1, "上海", "杭州", "钢卷 第" + std::to_string(i) + "批", "13800000000"));
        }
        std::vector<std::string> args = {"--user", "demo", "--json", "--timeout", "20"};
        // The command comes after the general options, so that its own arguments, such as --count,
        // follow its name.
        args.insert(args.end(), c.command.begin(), c.command.end());
        auto client = make_client(server.sotp_port());
        const Outcome o = run_command(*client, options_for(args));
        EXPECT_EQ(o.status, kOk) << o.err;
        // Far from --timeout: nothing waited for lines that do not exist.
        EXPECT_LT(o.took, 10s);
        const auto lines = json_lines(o.out);
        // One more than the notices, for the count line in front.
        ASSERT_EQ(lines.size(), std::size_t(c.lines) + 1) << o.out;
        EXPECT_EQ(lines[0]["count"].asInt(), c.count);
        for (int i = 1; i <= c.lines; ++i) {
            EXPECT_EQ(lines[i]["sign"].asInt(), 11);
            // The numbering runs on over the page boundary: lines[31], the first of the second
            // page, must have LineNum 30. A page fetched twice or skipped would show here.
            EXPECT_EQ(lines[i]["LineNum"].asInt(), i - 1);  // every line once, in order
        }
    }
}

// ---- follow ------------------------------------------------------------------------

// Output that the test reads while the command still writes it.
class LockedOutput : public std::stringbuf {
  public:
    // Returns a copy made under the lock, because the test thread polls the text while run() is
    // writing on another thread.
    std::string text() {
        std::lock_guard lock(mutex_);
        return str();
    }

  protected:
    // There is nothing to pass on when the stream is flushed, since the text is already in the
    // buffer.
    int sync() override { return 0; }
    // Holds the lock for the whole piece, so text() does not see half of it. A line may still be
    // written in several pieces, which is why the test polls until the complete text is there.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        return std::stringbuf::xsputn(s, n);
    }
    int overflow(int c) override {
        std::lock_guard lock(mutex_);
        return std::stringbuf::overflow(c);
    }

  private:
    std::recursive_mutex mutex_;  // the base's xsputn calls overflow
};

// Checks that a notice of the service is printed while following but does not count towards
// --count. The steps depend on each other: the count line shows that following has begun, then the
// service notice is sent, and only then the notice that ends the command.
TEST(CliFollowAgainstServer, PrintsNoticesOfTheService) {
    struct Case {
        bool json;
        std::string count_line, service_line;
    } const cases[] = {
        {false, "count: 0\n", "[通知] 系统通知 | 今晚十点维护\n"},
        {true, "{\"count\":0}\n",
         "{\"Content\":\"今晚十点维护\",\"Title\":\"系统通知\",\"sign\":16}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json ? "--json" : "text");
        TestServer server;
        httplib::Client http("127.0.0.1", server.http_port());
        // Goes with every request of this client, as the requests below are to the admin paths of
        // the server.
        http.set_default_headers({{"X-Kemo-Admin-Token", server.admin_token()}});
        auto client = make_client(server.sotp_port());
        std::vector<std::string> args = {"--user", "demo", "follow", "杭州", "--count", "1"};
        if (c.json) args.push_back("--json");
        LockedOutput buffer;
        std::ostream out(&buffer);
        std::ostringstream err;
        CliRunner runner(options_for(args), *client, out, err);
        client->add_handler(&runner);
        // Declared after everything that run() uses. If an ASSERT leaves the test early, the
        // destructor of this future waits for the thread before the runner, the streams and the
        // client are destroyed.
        auto status = std::async(std::launch::async, [&] { return runner.run("demo123"); });

        // Following once the count is out; the notice of the service comes next.
        EXPECT_TRUE(wait_until([&] { return buffer.text() == c.count_line; })) << buffer.text();
        auto notice = http.Post("/admin/notice", httplib::Params{{"account", "demo"},
                                                                 {"title", "系统通知"},
                                                                 {"content", "今晚十点维护"}});
        ASSERT_TRUE(notice);
        Json::Value reached;
        ASSERT_TRUE(Json::Reader().parse(notice->body, reached)) << notice->body;
        // The notice went to one session, the one that the command holds for this account.
        EXPECT_EQ(reached["sessions"].asInt(), 1);
        EXPECT_TRUE(wait_until([&] { return buffer.text() == c.count_line + c.service_line; }))
            << buffer.text();
        // It is no notice of the stream: --count 1 still waits for one.
        EXPECT_NE(status.wait_for(300ms), std::future_status::ready);
        // Published by another account into the stream being followed. This is the one notice that
        // --count 1 waits for.
        auto published = http.Post("/admin/publish", httplib::Params{{"account", "demo2"},
                                                                     {"city", "杭州"},
                                                                     {"type", "1"},
                                                                     {"message", "杭州到上海钢材"},
                                                                     {"phone", "13700000000"}});
        ASSERT_TRUE(published);
        // Makes a command that failed to end by itself stop, so that get() does not block for
        // ever.
        if (status.wait_for(10s) != std::future_status::ready) runner.interrupt();
        EXPECT_EQ(status.get(), kOk) << err.str();
        client->stop();
        client->remove_handler(&runner);
        const std::string text = buffer.text();
        // The first two lines are known in full. Of the notice after them only the message is
        // looked for, starting behind the known text.
        ASSERT_TRUE(text.starts_with(c.count_line + c.service_line)) << text;
        EXPECT_NE(text.find("杭州到上海钢材", c.count_line.size() + c.service_line.size()),
                  std::string::npos)
            << text;
    }
}

// ---- market ------------------------------------------------------------------------

struct Publication {
    const char* account;  // "" for a networked notice
    int type;
    const char* city;  // the stream it is published into (ToCity)
    const char* from;
    std::string message;
    int times = 1;  // published this often, each time as a new notice
};

// Notices of one lane into the city, split into cargo and trucks.
struct MarketLane {
    std::string from, to;
    int cargo, trucks;
};

struct MarketCase {
    const char* name;
    std::vector<Publication> publications;
    std::string city;
    int status;
    int cargo, trucks;
    // A Json::Value, so that "no ratio" can be told apart from a ratio of 0.
    Json::Value ratio;  // null without trucks
    // In the order in which the JSON output must list them.
    std::vector<MarketLane> lanes;
    std::string error;  // a piece of standard error
};

// Makes `count` networked notices for one stream whose texts differ by their number, to fill
// several pages of the list.
std::vector<Publication> numbered(const char* city, const char* from, int type, int count) {
    std::vector<Publication> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({"", type, city, from, std::string("第") + std::to_string(i) + "批钢材"});
    }
    return out;
}

// The figures can be worked out from the notices. In the first case types 1 and 5 count as cargo,
// 3 + 1 + 2 = 6, and type 2 as trucks, 2 + 1 = 3, which gives the ratio 2.0. Type 3 counts as
// neither, and the notice in the 上海 stream stays out. Notices from a city other than 杭州 also form
// lanes, here from 上海 and 南京.
std::vector<MarketCase> market_cases() {
    // 65 cargo and 5 truck notices make 70, which at 30 a page are pages of 30, 30 and 10. The
    // ratio is 65 / 5 = 13. All come from the city itself, so there are no lanes.
    std::vector<Publication> pages = numbered("杭州", "杭州", 1, 65);
    for (const Publication& p : numbered("杭州", "杭州", 2, 5)) pages.push_back(p);
    // In the re-publication case the same text counts once for each account: demo published it
    // twice and demo2 once, which makes 2. The case with another stream shows that the stream
    // decides and not the city of origin: its notice comes from 杭州 but was published into 上海, so
    // every figure is 0.
    return {
        {"cargo, trucks, less than a truckload and lanes into the city",
         {{"", 1, "杭州", "杭州", "整车钢材", 3},
          {"", 2, "杭州", "杭州", "9.6米高栏车", 2},
          {"", 5, "杭州", "杭州", "零担 3方", 1},
          {"", 3, "杭州", "杭州", "其他", 1},
          {"", 1, "杭州", "上海", "上海到杭州 钢材", 2},
          {"", 2, "杭州", "南京", "在南京求货回杭州", 1},
          {"", 1, "上海", "上海", "上海的货", 1}},
         "杭州",
         kOk,
         6,
         3,
         Json::Value(2.0),
         {{"上海", "杭州", 2, 0}, {"南京", "杭州", 0, 1}},
         ""},
        {"a re-publication within the hour counts once",
         {{"demo", 1, "杭州", "杭州", "杭州到上海 钢材 20吨", 2},
          {"demo2", 1, "杭州", "杭州", "杭州到上海 钢材 20吨", 1}},
         "杭州",
         kOk,
         2,
         0,
         Json::Value(),
         {},
         ""},
        {"three pages of the list", pages, "杭州", kOk, 65, 5, Json::Value(13.0), {}, ""},
        {"notices of another stream only",
         {{"", 1, "上海", "杭州", "杭州到上海", 1}},
         "杭州",
         kOk,
         0,
         0,
         Json::Value(),
         {},
         ""},
        {"an unknown city", {}, "火星", kFailed, 0, 0, Json::Value(), {}, "follows no city 火星"},
    };
}

TEST(CliMarketAgainstServer, FiguresEqualTheNoticesPublished) {
    for (const MarketCase& c : market_cases()) {
        SCOPED_TRACE(c.name);
        // One server serves both output forms of a case, so the two reports have to agree on the
        // same notices.
        TestServer server;
        httplib::Client http("127.0.0.1", server.http_port());
        http.set_default_headers({{"X-Kemo-Admin-Token", server.admin_token()}});
        for (const Publication& p : c.publications) {
            for (int i = 0; i < p.times; ++i) {
                auto published =
                    http.Post("/admin/publish", httplib::Params{{"account", p.account},
                                                                {"city", p.city},
                                                                {"from", p.from},
                                                                {"type", std::to_string(p.type)},
                                                                {"message", p.message},
                                                                {"phone", "13700000000"}});
                ASSERT_TRUE(published);
                // The body names a GlobalID when the notice was taken. Without this check a
                // refused publication would only show later, as a wrong figure.
                ASSERT_NE(published->body.find("GlobalID"), std::string::npos) << published->body;
            }
        }
        for (const bool json : {true, false}) {
            SCOPED_TRACE(json ? "--json" : "text");
            std::vector<std::string> args = {"--user", "demo", "--timeout", "10", "market", c.city};
            if (json) args.push_back("--json");
            auto client = make_client(server.sotp_port());
            // The hour may change while the command runs. The report is therefore accepted if it
            // ends at the hour read before the command or at the one read after it.
            const std::string before = format_market_hour(local_market_hour_now());
            const Outcome o = run_command(*client, options_for(args));
            const std::string after = format_market_hour(local_market_hour_now());
            EXPECT_EQ(o.status, c.status) << o.err;
            if (c.status != kOk) {
                EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
                // A failed command prints no partial report, neither as text nor as JSON.
                EXPECT_EQ(o.out, "");
                continue;
            }
            EXPECT_EQ(o.err, "");
            if (!json) {
                // Without trucks there is nothing to divide by and the text shows "-". Otherwise
                // two decimals are printed, so 6 cargo and 3 trucks give "2.00".
                char ratio[32] = "-";
                if (!c.ratio.isNull())
                    std::snprintf(ratio, sizeof ratio, "%.2f", c.ratio.asDouble());
                // Stops before the time at the end of the line, which depends on when the test
                // runs.
                const std::string head = c.city + ": cargo " + std::to_string(c.cargo) +
                                         ", trucks " + std::to_string(c.trucks) + ", ratio " +
                                         ratio + " (24 hours to ";
                EXPECT_TRUE(o.out.starts_with(head)) << o.out;
                std::istringstream lines(o.out);
                int hour_lines = 0, lane_lines = 0;
                for (std::string line; std::getline(lines, line);) {
                    if (line.starts_with("lane ")) ++lane_lines;
                    // Recognizes an hour line by its shape, a date and a two-digit hour: in
                    // "2026-12-12 09 " position 4 is a hyphen and position 13 a space. The length
                    // is tested first, so that neither index runs past the end.
                    if (line.size() > 13 && line[4] == '-' && line[13] == ' ') ++hour_lines;
                }
                // Hours without notices are listed too, so there are always 24 lines here.
                EXPECT_EQ(hour_lines, 24);
                EXPECT_EQ(lane_lines, static_cast<int>(c.lanes.size()));
                for (const MarketLane& l : c.lanes) {
                    // The text form is searched for each lane wherever it stands. The order of the
                    // lanes is checked with --json below.
                    EXPECT_NE(o.out.find("lane " + l.from + " -> " + l.to + "  cargo " +
                                         std::to_string(l.cargo) + "  trucks " +
                                         std::to_string(l.trucks)),
                              std::string::npos)
                        << o.out;
                }
                continue;
            }
            const auto lines = json_lines(o.out);
            ASSERT_EQ(lines.size(), 1u) << o.out;
            const Json::Value& doc = lines[0];
            EXPECT_EQ(doc["city"].asString(), c.city);
            EXPECT_EQ(doc["cargo"].asInt(), c.cargo);
            EXPECT_EQ(doc["trucks"].asInt(), c.trucks);
            // Tells a missing ratio from a number before the value is compared, as a null would be
            // read as 0.
            EXPECT_EQ(doc["ratio"].isNull(), c.ratio.isNull()) << o.out;
            if (!c.ratio.isNull()) {
                EXPECT_DOUBLE_EQ(doc["ratio"].asDouble(), c.ratio.asDouble());
            }
            ASSERT_EQ(doc["hours"].size(), 24u);
            // The hours run from the oldest to the newest, so index 23 is the hour in which the
            // command ran.
            const std::string last = doc["hours"][23]["hour"].asString();
            EXPECT_TRUE(last == before || last == after) << last;
            // Added up over all hours, to show that the totals and the hourly figures describe the
            // same notices.
            int cargo = 0, trucks = 0;
            for (const Json::Value& hour : doc["hours"]) {
                cargo += hour["cargo"].asInt();
                trucks += hour["trucks"].asInt();
                if (hour["cargo"].asInt() + hour["trucks"].asInt() > 0) {
                    // Everything was published during this test.
                    EXPECT_TRUE(hour["hour"].asString() == before ||
                                hour["hour"].asString() == after)
                        << hour["hour"].asString();
                }
            }
            EXPECT_EQ(cargo, c.cargo);
            EXPECT_EQ(trucks, c.trucks);
            ASSERT_EQ(doc["lanes"].size(), c.lanes.size());
            // Compared by position, so the order counts as well: 上海 with its 2 notices stands
            // before 南京 with 1.
            for (std::size_t i = 0; i < c.lanes.size(); ++i) {
                const Json::Value& lane = doc["lanes"][static_cast<Json::ArrayIndex>(i)];
                EXPECT_EQ(lane["from"].asString(), c.lanes[i].from);
                EXPECT_EQ(lane["to"].asString(), c.lanes[i].to);
                EXPECT_EQ(lane["cargo"].asInt(), c.lanes[i].cargo);
                EXPECT_EQ(lane["trucks"].asInt(), c.lanes[i].trucks);
            }
        }
    }
}

// Fewer hours read fewer pages back, and give the same figures for the hours they cover.
TEST(CliMarketAgainstServer, HoursReachBackAsFarAsAsked) {
    TestServer server("", 3000);  // a day of generated notices
    // Runs the command with a new client and returns its one document. If nothing was printed it
    // returns null, whose "hours" has size 0, so the size checks below fail instead of an index
    // running past the end.
    const auto market = [&](int hours) {
        auto client = make_client(server.sotp_port());
        const Outcome o =
            run_command(*client, options_for({"--user", "demo", "--json", "--timeout", "20",
                                              "market", "杭州", "--hours", std::to_string(hours)}));
        EXPECT_EQ(o.status, kOk) << o.err;
        const auto lines = json_lines(o.out);
        return lines.empty() ? Json::Value() : lines[0];
    };
    // Two reports can only be compared if they end at the same hour. A run of a few seconds can
    // cross one change of the hour but hardly two, so a second attempt is enough.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Json::Value day = market(24);
        const Json::Value three = market(3);
        ASSERT_EQ(day["hours"].size(), 24u);
        ASSERT_EQ(three["hours"].size(), 3u);
        // The hour changed between the two: once more.
        if (day["hours"][23]["hour"] != three["hours"][2]["hour"]) continue;
        // The three hours must equal the last three of the day, indices 0 to 2 against 21 to 23,
        // each with its hour and all its figures.
        for (Json::ArrayIndex i = 0; i < 3; ++i) EXPECT_EQ(three["hours"][i], day["hours"][21 + i]);
        // Must be strictly greater: the day also holds generated notices older than three hours.
        // Equal sums would mean that --hours made no difference.
        EXPECT_GT(day["cargo"].asInt() + day["trucks"].asInt(),
                  three["cargo"].asInt() + three["trucks"].asInt());
        EXPECT_GT(day["lanes"].size(), 0u);
        // The comparison was made, so the failure below is reached only when both attempts met a
        // change of the hour.
        return;
    }
    ADD_FAILURE() << "the hour changed twice";
}

}  // namespace
}  // namespace kemo::cli
