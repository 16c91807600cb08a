/*
 * Runs the real client against a fake server on loopback and checks both ends: what arrives on the
 * wire and what the handlers are told. A typical test connects, logs in, calls a client method,
 * waits for the message at the server, writes the answer by hand and waits for the handler to see
 * it. Publishing intervals and re-publication follow a clock the tests move, while reconnecting
 * and keep-alive run in real time with short or very long waits. The last tests use short-lived
 * clients without a server, and the server selector on its own.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "clientcomm/cgc_base_client.h"
#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/crypter.h"
#include "clientcomm/probe_datagram.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_frame.h"
#include "fake_sotp_server.h"

namespace kemo {
namespace {

using namespace std::chrono_literals;
using testing::FakeSotpServer;
using testing::pv;
using testing::ReceivedMessage;

// What a handler saw: sign, result, whether it was an OPEN answer.
struct Seen {
    std::int32_t sign;
    std::int32_t result;
    bool open;
    std::string message;
};

// The client calls on_message from its own thread while the test reads from another, so the mutex
// guards the list and the condition variable wakes a waiting test.
class RecordingHandler : public CgcClientHandler {
  public:
    void on_message(const IResponse& m) override {
        std::lock_guard lock(mutex_);
        // Copies plain values out of the message, so nothing here refers to it after the call
        // returns.
        seen_.push_back({m.get_sign(), m.get_result(), m.is_open(), m.get_string("Message")});
        cv_.notify_all();
    }
    // Waits until a message the predicate accepts was seen.
    bool wait_for(const std::function<bool(const Seen&)>& match,
                  std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        // The whole list is searched, starting before the first sleep. A message that came before
        // the wait is therefore not missed, but an old one can also satisfy a new wait; call
        // clear() between rounds that look for the same sign.
        return cv_.wait_for(lock, timeout, [&] {
            for (const Seen& s : seen_) {
                if (match(s)) return true;
            }
            return false;
        });
    }
    // Returns a copy, so the caller can walk through it while new messages are still coming in.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Seen> seen_;
};

class ManualClock : public TickClock {
  public:
    std::uint32_t now_ms() const override { return now.load(); }
    // Atomic because the test moves it while client threads may be reading it.
    std::atomic<std::uint32_t> now{1000};
};

class ClientTest : public ::testing::Test {
  protected:
    // Quick reconnects keep the tests short. The two one-hour periods keep ACTIVE messages and
    // timer passes out of the way, so that a quiet server really means the client sent nothing and
    // re-publication happens when a test calls it.
    ClientSettings settings() {
        ClientSettings s;
        s.sotp_port = server.port();
        s.probing = false;
        s.reconnect_wait = 20ms;
        s.fallback_probe_wait = 20ms;
        s.keep_alive_interval = 1h;
        s.resend_period = 1h;
        return s;
    }
    void make_client(ClientSettings s) {
        // The new client is built before the assignment destroys the old one. Tests that need
        // another client reset the pointer first, so that two never exist side by side.
        client = std::make_unique<CgcBaseClient>(std::move(s), clock);
        client->set_app_name("Logistics");
        client->add_handler(&handler);
        client->set_server_address("127.0.0.1");
        // Ties the client to the loopback server, so no other candidate is tried.
        client->set_server_forced(true);
    }
    // The client is built but not started, which lets a test replace it or call it while
    // disconnected.
    void SetUp() override { make_client(settings()); }

    // Connects and waits for the OPEN answer to reach the handler.
    void connect() {
        client->start();
        // A failed ASSERT in this helper ends the helper and not the test that called it, so a
        // test may run on and fail again further down.
        ASSERT_TRUE(server.wait_for([](const ReceivedMessage& m) { return m.parsed->is_open(); }));
        ASSERT_TRUE(handler.wait_for([](const Seen& s) { return s.open; }));
    }
    // Logs in as the account of `city` and waits for the answer.
    void login(const std::string& city = "杭州", const std::string& extra = "") {
        connect();
        ASSERT_TRUE(client->AccRegister("demo", "demo123"));
        auto call = server.wait_for_api("AccRegister");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->parsed->get_string("Password"), "demo123");
        EXPECT_EQ(call->parsed->get_int("VerCode"), 49);
        EXPECT_EQ(call->parsed->get_int("ClientType"), 0);
        // The sign ties an answer to its call: 1 is the login. Parameters passed in extra are
        // appended as they are, so they must already be in wire form, as pv() makes them.
        server.send("CALL SOTP/2.0 0\nCid: 2\nSign: 1\n" + pv("Account", "string", "demo") +
                    pv("City", "string", city) + pv("UserID", "int", "77") + extra);
        // Matches any answer with sign 1, including one from an earlier login that is still
        // recorded.
        ASSERT_TRUE(handler.wait_for([](const Seen& s) { return s.sign == 1; }));
    }

    // Members are destroyed in reverse order, so the client goes first, while the server, the
    // clock and the handler it holds by plain pointer still exist. Keep the client last.
    FakeSotpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingHandler handler;
    std::unique_ptr<CgcBaseClient> client;
};

TEST_F(ClientTest, OpensASessionAndLogsIn) {
    connect();
    auto sid = client->get_session_id();
    EXPECT_EQ(sid.substr(0, 3), "sid");
    EXPECT_EQ(client->current_server(), "127.0.0.1");
    EXPECT_FALSE(client->is_logged_in());

    ASSERT_TRUE(client->AccRegister("demo", "demo123"));
    auto call = server.wait_for_api("AccRegister");
    ASSERT_TRUE(call);
    // Looks at the raw text, since the session has to appear as a header line of its own.
    EXPECT_NE(call->text.find("Sid: " + sid + "\n"), std::string::npos);
    server.send("CALL SOTP/2.0 0\nCid: 2\nSign: 1\n" + pv("Account", "string", "Demo") +
                pv("City", "string", "杭州") + pv("CreateCity", "string", "长沙") +
                pv("Gender", "string", "1") + pv("SendInterval", "int", "30") +
                pv("UserType", "string", "100"));
    ASSERT_TRUE(handler.wait_for([](const Seen& s) { return s.sign == 1 && s.result == 0; }));
    // Read right after the handler saw the answer, so the client has to update its own state
    // before it passes the answer on.
    EXPECT_TRUE(client->is_logged_in());
    EXPECT_TRUE(client->has_credentials());
    EXPECT_EQ(client->get_account(), "Demo");  // the answer's spelling replaces ours
    EXPECT_EQ(client->get_password(), "demo123");
    // CreateCity takes precedence over City for the reference city, while the default city stays
    // with City.
    EXPECT_EQ(client->get_reference_city(), "长沙");
    EXPECT_EQ(client->get_default_city(), "杭州");
    EXPECT_EQ(client->get_gender(), "男");
    EXPECT_EQ(client->send_interval(), 30);
    EXPECT_EQ(client->max_resend(), 10);
}

TEST_F(ClientTest, FailedLoginLeavesTheAccountRecordAlone) {
    connect();
    ASSERT_TRUE(client->AccRegister("demo", "wrong"));
    ASSERT_TRUE(server.wait_for_api("AccRegister"));
    // A result other than 0 means the login failed. The answer still reaches the handlers, with
    // its message, but must not fill the account record.
    server.send("CALL SOTP/2.0 11\nCid: 2\nSign: 1\n" + pv("Message", "string", "密码错误"));
    ASSERT_TRUE(handler.wait_for([](const Seen& s) { return s.sign == 1 && s.result == 11; }));
    EXPECT_FALSE(client->is_logged_in());
    EXPECT_EQ(client->get_city(), "");
    EXPECT_EQ(handler.seen().back().message, "密码错误");
}

TEST_F(ClientTest, ReconnectsAndLogsInAgainAfterTheServerDrops) {
    login();
    client->CityChange("杭州", 1);
    ASSERT_TRUE(server.wait_for_api("CityChange"));
    // Marks where the messages after the drop begin, for the loop below that looks for a second
    // OPEN answer.
    const std::size_t opens_seen = handler.seen().size();

    server.drop_connections();
    // The client reconnects, opens a new session and logs in by itself.
    auto relogin = server.wait_for_api("AccRegister");
    ASSERT_TRUE(relogin);
    // The login call of the first connection was taken by login(), so this one has to come from
    // the second.
    EXPECT_EQ(relogin->connection, 2);
    EXPECT_EQ(relogin->parsed->get_string("Account"), "demo");
    EXPECT_EQ(relogin->parsed->get_string("Password"), "demo123");
    // Sending the login again is not enough; the client counts as logged in once the answer has
    // arrived.
    EXPECT_FALSE(client->is_logged_in());
    server.send("CALL SOTP/2.0 0\nCid: 5\nSign: 1\n" + pv("Account", "string", "demo"));
    // Polls for up to 5 seconds. Waiting on the handler for sign 1 would not do, because the first
    // login's answer is still recorded and would match at once.
    for (int i = 0; i < 500 && !client->is_logged_in(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(client->is_logged_in());
    // The handlers never saw the second OPEN answer.
    for (std::size_t i = opens_seen; i < handler.seen().size(); ++i) {
        EXPECT_FALSE(handler.seen()[i].open);
    }
    // The live city survives for the window to resume it.
    EXPECT_EQ(client->current_city(), "杭州");
}

TEST_F(ClientTest, CityChangeSendsOncePerCityAndType) {
    login();
    EXPECT_TRUE(client->CityChange("杭州", 0));
    auto call = server.wait_for_api("CityChange");
    ASSERT_TRUE(call);
    // The city is sent both by name and by the number of its area code, 0571.
    EXPECT_EQ(call->parsed->get_int("CityID"), 571);
    EXPECT_EQ(call->parsed->get_string("City"), "杭州");
    EXPECT_EQ(call->parsed->get_int("Type"), 0);
    // Returns true although nothing goes out: the client is already in the state asked for.
    EXPECT_TRUE(client->CityChange("杭州", 0));  // the same: nothing sent
    EXPECT_TRUE(server.quiet_for(150ms));
    // Forgets the remembered city, so that the same city and type are sent once more.
    client->reset_current_city();
    EXPECT_TRUE(client->CityChange("杭州", 0));
    ASSERT_TRUE(server.wait_for_api("CityChange"));
    // The same city with another type counts as a change.
    EXPECT_TRUE(client->CityChange("杭州", 2));
    ASSERT_TRUE(server.wait_for_api("CityChange"));
    EXPECT_EQ(client->current_city_type(), 2);
}

TEST_F(ClientTest, SearchParametersOnTheWire) {
    login();
    ASSERT_TRUE(client->SearchMsg("杭州,北京", "钢材", "9.6米", 1));
    auto call = server.wait_for_api("SearchMsg");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->parsed->get_string("FromCity"), "0571,010");
    // The first keyword gets |公告 added, so notices of that kind are found as well. The second
    // keyword goes out unchanged.
    EXPECT_EQ(call->parsed->get_string("KeyWord1"), "钢材|公告");
    EXPECT_EQ(call->parsed->get_string("KeyWord2"), "9.6米");
    EXPECT_EQ(call->parsed->get_int("MsgType"), 1);
    // The client remembers the search as the caller wrote it, with city names and without the
    // added keyword, not in its wire form.
    EXPECT_EQ(client->last_search_city(), "杭州,北京");
    EXPECT_EQ(client->last_search_key1(), "钢材");
    EXPECT_EQ(client->last_search_key2(), "9.6米");
    EXPECT_FALSE(client->is_my_messages_query());

    ASSERT_TRUE(client->SearchMsg("", "", "", 0));
    call = server.wait_for_api("SearchMsg");
    ASSERT_TRUE(call);
    // An empty keyword stays empty; adding |公告 here would turn a search without a keyword into one
    // for 公告.
    EXPECT_EQ(call->parsed->get_string("KeyWord1"), "");
    EXPECT_EQ(call->parsed->get_string("FromCity"), "");

    ASSERT_TRUE(client->SuperSearch("苏州", "冷链", 2));
    call = server.wait_for_api("SuperSearch");
    ASSERT_TRUE(call);
    // Unlike SearchMsg, this call sends its keyword without the addition and leaves KeyWord2 out
    // altogether instead of sending it empty.
    EXPECT_EQ(call->parsed->get_string("KeyWord1"), "冷链");
    EXPECT_FALSE(call->parsed->parameters().find_first("KeyWord2"));
    EXPECT_EQ(call->parsed->get_string("FromCity"), "0512");

    ASSERT_TRUE(client->GetMyMsg());
    call = server.wait_for_api("GetMyMsg");
    ASSERT_TRUE(call);
    // The 77 comes from the login answer and not from the caller, so this query depends on an
    // earlier login.
    EXPECT_EQ(call->parsed->get_int("UserID"), 77);
    EXPECT_TRUE(client->is_my_messages_query());

    EXPECT_TRUE(client->SearchPageMsg(0));  // nothing to ask for
    ASSERT_TRUE(client->SearchPageMsg(3));
    call = server.wait_for_api("SearchPageMsg");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->parsed->get_int("Page"), 3);
    EXPECT_NE(call->text.find("Sign: 5\n"), std::string::npos);
}

TEST_F(ClientTest, PublishingIsThrottledButRepublishingIsNot) {
    login("南通");
    // Refused before anything is sent, and it does not start the waiting time, as the next line
    // shows.
    EXPECT_FALSE(client->LogisticInfoSend(2, "上海", "南通", "", "139"));  // empty message
    EXPECT_TRUE(client->can_send_now());
    ASSERT_TRUE(client->LogisticInfoSend(2, "上海", "南通", "求货", "13912345678"));
    auto call = server.wait_for_api("LogisticInfoSend");
    ASSERT_TRUE(call);
    // The publish rules are applied on the way out: an account in 南通 with type 2 gets this prefix.
    EXPECT_EQ(call->parsed->get_string("Msg"), "[车源]求货");
    // The id belongs to the destination 上海 (021), not to 南通, which would give 513.
    EXPECT_EQ(call->parsed->get_int("CityID"), 21);
    EXPECT_EQ(call->parsed->get_string("SendToCity"), "上海");
    EXPECT_EQ(call->parsed->get_string("StartCity"), "南通");
    EXPECT_EQ(call->parsed->get_string("Tel"), "13912345678");

    clock->now += 10'000;
    EXPECT_FALSE(client->can_send_now());
    // The login answer named no interval, so the default of 60 seconds holds and 10 of them have
    // passed.
    EXPECT_EQ(client->seconds_until_send(), 50);
    EXPECT_FALSE(client->LogisticInfoSend(2, "上海", "南通", "再发", "13912345678"));
    // The same notice that was just refused goes through as a re-publication, which does not look
    // at the interval.
    ASSERT_TRUE(client->LogisticInfoReSend(2, "上海", "南通", "再发", "13912345678"));
    call = server.wait_for_api("LogisticInfoReSend");
    ASSERT_TRUE(call);
    EXPECT_NE(call->text.find("Sign: 8\n"), std::string::npos);

    // 10 and 50 seconds make the full minute since the first notice, so neither the refused call
    // nor the re-publication has restarted the wait.
    clock->now += 50'000;
    EXPECT_TRUE(client->can_send_now());
    EXPECT_EQ(client->seconds_until_send(), 0);
}

TEST_F(ClientTest, ThePublishingIntervalStaysWithinSaneBounds) {
    struct Case {
        const char* sent;  // SendInterval of the login answer
        // The last case is chosen for 32-bit milliseconds: 4294968 seconds are 4294968000 ms,
        // which is 704 above 2^32, so without the cap the wait would wrap to 704 ms. The cap of
        // 86400 seconds gives 86400000 ms, which fits.
        std::int32_t interval;
    };
    // A negative or zero interval means the default minute; a huge one is capped at a
    // day, and nothing wraps around in the millisecond arithmetic.
    for (const Case c : {Case{"-1", 60}, Case{"0", 60}, Case{"60", 60}, Case{"5000000", 86'400},
                         Case{"4294968", 86'400}}) {
        // Removes the previous client before its successor is built, so that just one is connected
        // to the server.
        client.reset();
        make_client(settings());
        login("杭州", pv("SendInterval", "int", c.sent));
        EXPECT_EQ(client->send_interval(), c.interval) << c.sent;
        ASSERT_TRUE(client->LogisticInfoSend(1, "上海", "杭州", "求车", "13912345678")) << c.sent;
        ASSERT_TRUE(server.wait_for_api("LogisticInfoSend"));
        EXPECT_EQ(client->seconds_until_send(), c.interval) << c.sent;
        // Stops one second short of the interval, for instance at 59000 ms of 60000. The clock is
        // not set back between cases, so each case counts from its own notice.
        clock->now += static_cast<std::uint32_t>(c.interval - 1) * 1000u;
        EXPECT_FALSE(client->can_send_now()) << c.sent;
        EXPECT_EQ(client->seconds_until_send(), 1) << c.sent;
        clock->now += 1000;
        EXPECT_TRUE(client->can_send_now()) << c.sent;
        EXPECT_EQ(client->seconds_until_send(), 0) << c.sent;
        server.drop_connections();
        // Drops the recorded OPEN and login answers; otherwise the next login() would find them
        // and go on before its own had arrived.
        handler.clear();
    }
}

TEST_F(ClientTest, TheTimerRepublishesDueEntries) {
    login();
    ResendEntry entry;
    entry.message = "杭州到上海 求车";
    entry.telephone = "13800000000";
    entry.start_city = "杭州";
    entry.send_to_city = "上海";
    entry.type = 1;
    entry.key = 7;
    entry.interval = 2;
    entry.remaining = 1;
    // The entry counts from now, so the pass just below finds no minutes elapsed.
    entry.last_time = clock->now;
    client->add_resend(entry);
    client->run_resend_pass();  // not due yet
    EXPECT_TRUE(server.quiet_for(100ms));
    // Exactly the two minutes of the interval.
    clock->now += 2 * 60'000;
    client->run_resend_pass();
    auto call = server.wait_for_api("LogisticInfoReSend");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->parsed->get_string("Msg"), "杭州到上海 求车");
    // The entry had one re-publication left, so it is removed once that is used.
    EXPECT_EQ(client->resend_count(), 0u);
}

TEST_F(ClientTest, CallsWhileDisconnectedFailAndLeaveNothingBehind) {
    // The client has not been started, so these calls fail at once. Their parameters must not stay
    // behind for the next call that succeeds.
    EXPECT_FALSE(client->GetInfoPhone(5));
    EXPECT_FALSE(client->ExtractMsg(9, "left over?"));
    connect();
    ASSERT_TRUE(client->GetUserInfo(42));
    auto call = server.wait_for_api("GetUserInfo");
    ASSERT_TRUE(call);
    // A leftover from GetInfoPhone or ExtractMsg would show up here as a second parameter.
    EXPECT_EQ(call->parsed->parameter_count(), 1u);
    EXPECT_EQ(call->parsed->get_int("UserID"), 42);
    EXPECT_NE(call->text.find("Sign: 9\n"), std::string::npos);
}

TEST_F(ClientTest, ActiveRefusedWithMinus103DropsTheSession) {
    // Settings are handed over when a client is built, so the one from SetUp has to be replaced to
    // get a shorter keep-alive.
    client.reset();
    ClientSettings s = settings();
    // Short enough to see ACTIVE soon, long enough that the unanswered first ACTIVE is
    // not taken for a dead peer before the test answers it.
    s.keep_alive_interval = 400ms;
    make_client(s);
    connect();
    const std::string sid = client->get_session_id();
    auto active = server.wait_for(
        [](const ReceivedMessage& m) { return m.parsed->method() == SotpMethod::Active; });
    ASSERT_TRUE(active);
    EXPECT_EQ(active->parsed->session_id(), sid);
    // Refuses the keep-alive with an empty session id.
    server.send("ACTIVE SOTP/2.0 -103\nCid: 2\nSid: \n");
    ASSERT_TRUE(handler.wait_for([](const Seen& s) { return s.result == -103; }));
    // The handler may see the refusal before the session is cleared, so this polls for up to a
    // second.
    for (int i = 0; i < 100 && !client->get_session_id().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(client->get_session_id(), "");
    // Calls go on in the session-less form on the same connection.
    ASSERT_TRUE(client->GetInfoPhone(3));
    auto call = server.wait_for_api("GetInfoPhone");
    ASSERT_TRUE(call);
    EXPECT_NE(call->text.find("App: Logistics\nUa: ;pwd=;enc=\n"), std::string::npos);
    // Losing the session does not cost the connection: the call above travelled over the first
    // one.
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(ClientTest, AHostileFrameLengthEndsTheConnection) {
    connect();
    // The length field is four bytes, least significant first, so this announces 0x7FFFFFFF bytes,
    // about 2 GB. The client has to give up on the header alone instead of waiting for or making
    // room for that much.
    server.send_raw(std::string("\x02\x00\x01\xFF\xFF\xFF\x7F", 7));
    // The client gives the connection up and comes back on a new one.
    auto reopened = server.wait_for(
        [](const ReceivedMessage& m) { return m.parsed->is_open() && m.connection == 2; });
    EXPECT_TRUE(reopened);
}

TEST_F(ClientTest, UndecipherablePayloadEndsTheConnectionButBadFramesAreSkipped) {
    connect();
    // A frame is 02 00 01, a four-byte length (here 16), the payload and a closing 03. This one is
    // right except for its end byte.
    std::string bad_end =
        std::string("\x02\x00\x01\x10\x00\x00\x00", 7) + std::string(16, 'x') + "\x04";
    server.send_raw("1234567" + bad_end);  // a wrong start and a wrong end: both skipped
    // A proper frame behind the bad bytes shows that the client finds the next frame start again
    // without reconnecting.
    server.send("CALL SOTP/2.0 0\nCid: 0\nSign: 10\n" + pv("Message", "string", "仍然收到"));
    ASSERT_TRUE(handler.wait_for([](const Seen& s) { return s.message == "仍然收到"; }));
    EXPECT_EQ(server.connections(), 1);

    // The framing is correct this time, but sixteen x do not decipher. Unlike a bad frame, that is
    // not skipped: the connection ends.
    server.send_raw(std::string("\x02\x00\x01\x10\x00\x00\x00", 7) + std::string(16, 'x') + "\x03");
    auto reopened = server.wait_for(
        [](const ReceivedMessage& m) { return m.parsed->is_open() && m.connection == 2; });
    EXPECT_TRUE(reopened);
}

TEST_F(ClientTest, NoticesReadTogetherArriveInOrderEvenWhenTheConnectionEndsAfterThem) {
    connect();
    const CCrypter crypter;
    const auto notice = [&](int i) {
        // Sealed here rather than by the server's send(), so that many frames can be joined into
        // one write.
        return seal_frame(crypter, "CALL SOTP/2.0 0\nCid: 0\nSign: 10\n" +
                                       pv("Message", "string", "n" + std::to_string(i)));
    };
    // Many frames in one write, so that reads take many at once, and a last batch
    // followed at once by a payload that cannot be deciphered: what came before it is
    // still handed on before the connection is given up.
    std::string burst;
    for (int i = 0; i < 600; ++i) burst += notice(i);
    ASSERT_TRUE(server.send_raw(burst));
    std::string last = notice(600) + notice(601) + notice(602);
    last += std::string("\x02\x00\x01\x10\x00\x00\x00", 7) + std::string(16, 'x') + "\x03";
    ASSERT_TRUE(server.send_raw(last));
    // n602 is the last notice before the bad payload, so seeing it means the dispatcher has worked
    // through everything in front of it.
    ASSERT_TRUE(handler.wait_for([](const Seen& x) { return x.message == "n602"; }));
    std::vector<std::string> messages;
    for (const Seen& x : handler.seen()) {
        // The handler also records OPEN answers; sign 10 picks out the notices.
        if (x.sign == 10) messages.push_back(x.message);
    }
    // Notices 0 to 599 from the first write and 600 to 602 from the second make 603, with none
    // lost and none doubled.
    ASSERT_EQ(messages.size(), 603u);
    for (int i = 0; i < 603; ++i) EXPECT_EQ(messages[i], "n" + std::to_string(i));
}

TEST_F(ClientTest, StopEndsTheConnectionWithoutReconnecting) {
    login();
    client->stop();
    EXPECT_FALSE(client->is_logged_in());
    // Stopping forgets the credentials as well, unlike a dropped connection, after which the
    // client logs in again by itself.
    EXPECT_FALSE(client->has_credentials());
    EXPECT_EQ(client->get_session_id(), "");
    // 300 ms is fifteen times the reconnect wait of 20 ms, long enough for an unwanted reconnect
    // to show.
    EXPECT_TRUE(server.quiet_for(300ms));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_FALSE(client->GetMyMsg());
}

// Holds the dispatcher in the first live notice until opened.
class GateHandler : public CgcClientHandler {
  public:
    void on_message(const IResponse& m) override {
        // Lets login and other answers pass, so that a live notice is what blocks the dispatcher.
        if (m.get_sign() != 10) return;
        std::unique_lock lock(mutex_);
        entered_ = true;
        cv_.notify_all();
        // Waiting releases the mutex, so wait_entered() and open() can still get in. Once opened
        // the gate stays open, and later notices pass without stopping.
        cv_.wait(lock, [&] { return open_; });
    }
    bool wait_entered() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, 5s, [&] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool entered_ = false;
    bool open_ = false;
};

TEST_F(ClientTest, AClientBehindItsHandlersStopsReadingAndStillStops) {
    ClientSettings s = settings();
    // A small queue, so that a few notices are enough to fill it.
    s.receive_queue_capacity = 4;
    client.reset();
    make_client(s);
    login();
    GateHandler gate;
    client->add_handler(&gate);
    for (int i = 0; i < 50; ++i) {
        // Sending goes on after the client has stopped reading; the unread notices remain in the
        // socket buffers.
        ASSERT_TRUE(server.send("CALL SOTP/2.0 0\nCid: 0\nSign: 10\n" +
                                pv("Message", "string", "n" + std::to_string(i))));
    }
    ASSERT_TRUE(gate.wait_entered());
    // The dispatcher is held in the first notice: four more fill the queue and the
    // receive thread stops reading there.
    for (int i = 0; i < 5000 && client->received_waiting() < 4; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(client->received_waiting(), 4u);

    // Called with the gate still closed: if stop() waited for the dispatcher, the test would hang
    // here.
    client->stop();  // closing does not wait for the dispatcher
    EXPECT_NE(client->connection_state(), ConnectionState::Connected);
    gate.open();
    auto live = [&] {
        const auto seen = handler.seen();
        return std::count_if(seen.begin(), seen.end(), [](const Seen& x) { return x.sign == 10; });
    };
    // n0 is held at the gate and n1 to n4 sit in the queue, so n4 is the last one that can still
    // be delivered.
    ASSERT_TRUE(handler.wait_for([](const Seen& x) { return x.message == "n4"; }));
    // The gate is a local object and the client a member of the fixture, so it has to be taken out
    // before it goes out of scope.
    client->remove_handler(&gate);
    client.reset();  // the notice whose reader was waiting was given up with the connection
    // One held and four queued. The client is already gone at this point, so the count can no
    // longer grow.
    EXPECT_EQ(live(), 5);
}

TEST(ClientLifecycle, StopDuringConnectPassesAndManyClientsComeAndGo) {
    // Nothing listens on the port: passes fail and repeat until stopped.
    for (int i = 0; i < 20; ++i) {
        ClientSettings s;
        s.sotp_port = 1;  // refused at once
        // Takes turns between connecting with and without a probe sweep, so that stopping is tried
        // in both.
        s.probing = i % 2 == 0;
        s.probe_port = 1;
        s.reconnect_wait = 5ms;
        s.fallback_probe_wait = 5ms;
        CgcBaseClient client(s);
        client.set_server_address("127.0.0.1");
        client.set_server_forced(true);
        client.set_app_name("Logistics");
        client.start();
        // Long enough for several passes at a wait of 5 ms, so stop() may arrive while one is
        // failing or while the client waits for the next.
        std::this_thread::sleep_for(15ms);
        client.stop();
        EXPECT_NE(client.connection_state(), ConnectionState::Connected);
    }
}

TEST(ServerSelection, ProbeAnswersRankPrivateServersFirst) {
    ManualClock clock;
    ServerSelector selector({}, "", 6299, clock, false);
    clock.now = 10'000;
    selector.begin_sweep({0x08080808, 0xAC100001, 0x0A000001, 0xC0A80001});
    // The second argument is the tick the probe carried, so the time taken is the clock minus that
    // tick.
    selector.record_answer(0x08080808, 10'000 - 4, 2);   // public, 4 ms
    selector.record_answer(0xAC100001, 10'000 - 50, 2);  // 172.16.0.1, private: ranks 2
    selector.record_answer(0x0A000001, 10'000 - 90, 3);  // 10.0.0.1, private: ranks 3
    selector.record_answer(0xC0A80001, 10'000 - 1, 1);   // 192.168.0.1 is not ranked as private
    auto results = selector.results();
    ASSERT_EQ(results.size(), 4u);
    // Lowest rank first. The first and last servers rank by their times, 1 and 4 ms, while the two
    // counted as private rank by the third argument, 2 and 3. By their times of 50 and 90 ms they
    // would have come last.
    EXPECT_EQ(results[0].second, "192.168.0.1");
    EXPECT_EQ(results[1].second, "172.16.0.1");
    EXPECT_EQ(results[2].second, "10.0.0.1");
    EXPECT_EQ(results[3].second, "8.8.8.8");

    selector.set_preferred("1.2.3.4");
    selector.prepare_candidates();
    std::vector<std::string> order;
    while (auto c = selector.take_candidate()) order.push_back(*c);
    // The preferred server goes ahead of the ranked ones even though it never answered a probe.
    EXPECT_EQ(order, (std::vector<std::string>{"1.2.3.4", "192.168.0.1", "172.16.0.1", "10.0.0.1",
                                               "8.8.8.8"}));
    // Preparing the candidates uses the results up, so the next round needs a new sweep.
    EXPECT_TRUE(selector.results().empty());

    selector.set_preferred("server.example");  // not a dotted address: cleared
    EXPECT_EQ(selector.preferred(), "");
}

TEST(ServerSelection, ProbesTravelOverUdpAndOnlyWholeAnswersCount) {
    // A probe responder on loopback answering with 13, 14 and 15 bytes.
    int responder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one, and getsockname() below reads back
    // which.
    ASSERT_EQ(bind(responder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    getsockname(responder, reinterpret_cast<sockaddr*>(&address), &size);

    // A running clock, since the probe really travels and its time is measured.
    SteadyTickClock clock;
    ServerSelector selector({"127.0.0.1"}, "", ntohs(address.sin_port), clock, true);
    selector.sweep();
    char probe[64];
    sockaddr_in sender{};
    socklen_t sender_size = sizeof sender;
    // Blocks until the probe arrives and notes its sender, which is where the replies have to go.
    ssize_t n = recvfrom(responder, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&sender),
                         &sender_size);
    ASSERT_EQ(n, 12);
    auto tick = probe_tick(std::string_view(probe, 12));
    ASSERT_TRUE(tick);
    auto answer = make_probe_answer(*tick);
    std::string whole(answer.begin(), answer.end());
    // The replies of the wrong size go first, so the selector has to pass over them and still
    // accept the whole one.
    for (const std::string& reply : {whole.substr(0, 13), whole + "x", whole}) {
        sendto(responder, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&sender),
               sender_size);
    }
    for (int i = 0; i < 200 && selector.results().empty(); ++i) std::this_thread::sleep_for(5ms);
    // Leaves a little more time, so that a result made from one of the other replies would show up
    // in the count.
    std::this_thread::sleep_for(20ms);
    auto results = selector.results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].second, "127.0.0.1");
    // On loopback the answer can come back within the same millisecond, so a time of 0 is valid.
    EXPECT_GE(results[0].first, 0);
    ::close(responder);
}

}  // namespace
}  // namespace kemo
