// How the client object gets back to a working session when the network misbehaves:
// a peer that goes silent, answers from a connection already given up, a stop and
// start in the middle of a connect pass, a flood of probe answers, slow host-name
// look-ups and threads that cannot be started.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "clientcomm/cgc_base_client.h"
#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/net_address.h"
#include "clientcomm/probe_datagram.h"
#include "clientcomm/response.h"
#include "clientcomm/thread_start.h"
#include "fake_sotp_server.h"

namespace kemo {
namespace {

using namespace std::chrono_literals;
using testing::FakeSotpServer;
using testing::pv;
using testing::ReceivedMessage;
using Clock = std::chrono::steady_clock;

// A UDP probe responder on a loopback address; answers only while `answering`.
class ProbeResponder {
  public:
    explicit ProbeResponder(const char* address = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, address, &local.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            throw std::runtime_error("probe responder cannot bind");
        }
        socklen_t size = sizeof local;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~ProbeResponder() {
        thread_.request_stop();
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    int fd() const { return fd_; }
    sockaddr_in last_sender() const {
        std::lock_guard lock(mutex_);
        return last_sender_;
    }
    std::atomic<bool> answering{true};
    std::atomic<int> probes{0};

  private:
    void serve(std::stop_token stop) {
        while (!stop.stop_requested()) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char buffer[64];
            sockaddr_in sender{};
            socklen_t size = sizeof sender;
            ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0,
                                 reinterpret_cast<sockaddr*>(&sender), &size);
            if (n <= 0) continue;
            ++probes;
            {
                std::lock_guard lock(mutex_);
                last_sender_ = sender;
            }
            auto tick = probe_tick(std::string_view(buffer, std::size_t(n)));
            if (!tick || !answering) continue;
            auto answer = make_probe_answer(*tick);
            sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&sender),
                   size);
        }
    }
    int fd_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    sockaddr_in last_sender_{};
    std::jthread thread_;
};

class SessionHandler : public CgcClientHandler {
  public:
    void on_message(const IResponse& m) override {
        if (m.get_sign() == 1) ++logins;
    }
    std::atomic<int> logins{0};
};

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within = 5s) {
    const auto until = Clock::now() + within;
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

ClientSettings quick_settings(std::uint16_t sotp_port) {
    ClientSettings s;
    s.sotp_port = sotp_port;
    s.probing = false;
    s.reconnect_wait = 20ms;
    s.fallback_probe_wait = 20ms;
    s.keep_alive_interval = 1h;
    s.resend_period = 1h;
    return s;
}

std::unique_ptr<CgcBaseClient> forced_client(ClientSettings s) {
    auto client = std::make_unique<CgcBaseClient>(std::move(s));
    client->set_app_name("Logistics");
    client->set_server_address("127.0.0.1");
    client->set_server_forced(true);
    return client;
}

bool is_open_on(const ReceivedMessage& m, int connection) {
    return m.parsed->is_open() && m.connection == connection;
}

TEST(ConnectionRecovery, APeerThatStopsAnsweringIsGivenUpAndTheClientLogsInAgain) {
    FakeSotpServer server;  // answers OPEN but never ACTIVE, and never closes
    ClientSettings s = quick_settings(server.port());
    s.keep_alive_interval = 150ms;
    auto client = forced_client(s);
    SessionHandler handler;
    client->add_handler(&handler);
    client->start();
    ASSERT_TRUE(server.wait_for([](const ReceivedMessage& m) { return is_open_on(m, 1); }));
    ASSERT_TRUE(eventually([&] { return !client->get_session_id().empty(); }));
    ASSERT_TRUE(client->AccRegister("demo", "demo123"));
    ASSERT_TRUE(server.wait_for_api("AccRegister"));
    server.send("CALL SOTP/2.0 0\nCid: 2\nSign: 1\n" + pv("Account", "string", "demo"));
    ASSERT_TRUE(eventually([&] { return client->is_logged_in(); }));

    // From now on the peer keeps the connection open and says nothing: the ACTIVE goes
    // unanswered, and one keep-alive period later the client gives the connection up.
    const auto silent_since = Clock::now();
    auto relogin = server.wait_for(
        [](const ReceivedMessage& m) {
            return m.connection == 2 && m.text.find("\nApi: AccRegister\n") != std::string::npos;
        },
        5s);
    ASSERT_TRUE(relogin) << "no automatic re-login on a new connection";
    EXPECT_LT(Clock::now() - silent_since, 2s);
    EXPECT_EQ(relogin->parsed->get_string("Account"), "demo");
    EXPECT_EQ(server.connections(), 2);
}

TEST(ConnectionRecovery, AnOpenAnswerFromAnOldConnectionNeverKeepsTheNewOneWithoutSession) {
    // The late OPEN answer and the end of its connection race with the client's own
    // handling; every order must end with a session on the new connection.
    for (int round = 0; round < 15; ++round) {
        FakeSotpServer server;
        server.answer_open = false;
        auto client = forced_client(quick_settings(server.port()));
        client->start();
        ASSERT_TRUE(server.wait_for([](const ReceivedMessage& m) { return is_open_on(m, 1); }));
        server.send("OPEN SOTP/2.0 0\nCid: 1\nSid: stale\n");
        server.drop_connections();
        auto reopened = server.wait_for([](const ReceivedMessage& m) { return is_open_on(m, 2); });
        ASSERT_TRUE(reopened) << "round " << round << ": no OPEN on the new connection";
        EXPECT_EQ(reopened->parsed->session_id(), "");
        server.send("OPEN SOTP/2.0 0\nCid: 1\nSid: fresh\n");
        EXPECT_TRUE(eventually([&] { return client->get_session_id() == "fresh"; }))
            << "round " << round << ": session " << client->get_session_id();
    }
}

TEST(ConnectionRecovery, StopAndStartDuringAConnectPassStillConnects) {
    FakeSotpServer server;
    ProbeResponder responder;
    responder.answering = false;  // the first pass finds nobody and waits for probes
    ClientSettings s = quick_settings(server.port());
    s.probing = true;
    s.servers = {"127.0.0.1"};
    s.probe_port = responder.port();
    s.fallback_probe_wait = 300ms;
    CgcBaseClient client(s);
    client.set_app_name("Logistics");
    client.start();
    ASSERT_TRUE(eventually([&] { return responder.probes.load() >= 2; }));  // the pass's sweep

    // Logout and login again, while the pass waits for probe answers.
    client.stop();
    client.start();
    responder.answering = true;
    ASSERT_TRUE(server.wait_for([](const ReceivedMessage& m) { return m.parsed->is_open(); }, 5s))
        << "the start after the stop was lost";
    EXPECT_TRUE(
        eventually([&] { return client.connection_state() == ConnectionState::Connected; }));
    EXPECT_EQ(client.current_server(), "127.0.0.1");
}

TEST(ConnectionRecovery, ProbeAnswersCountOnlyFromProbedServersAndOncePerServer) {
    ProbeResponder probed("127.0.0.1");
    ProbeResponder stranger("127.0.0.2");
    SteadyTickClock clock;
    ServerSelector selector({"127.0.0.1"}, "", probed.port(), clock, true);
    selector.sweep();
    ASSERT_TRUE(eventually([&] { return selector.results().size() == 1; }));
    const sockaddr_in selector_address = probed.last_sender();

    // A flood of well-formed answers, from the probed server and from one never probed.
    const auto answer = make_probe_answer(clock.now_ms());
    for (int i = 0; i < 2000; ++i) {
        for (const ProbeResponder* from : {&probed, &stranger}) {
            sendto(from->fd(), answer.data(), answer.size(), 0,
                   reinterpret_cast<const sockaddr*>(&selector_address), sizeof selector_address);
        }
    }
    // Let the reader work through what the socket buffer kept of the flood.
    std::this_thread::sleep_for(200ms);
    auto results = selector.results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].second, "127.0.0.1");

    // A new sweep starts afresh: the server may answer again.
    selector.sweep();
    EXPECT_TRUE(eventually([&] { return selector.results().size() == 1; }));
}

TEST(ConnectionRecovery, DestroyingTheClientDuringASlowLookUpSweepDoesNotWait) {
    struct Case {
        const char* name;
        bool honours_cancel;
    };
    for (const Case c : {Case{"a resolver that gives up when asked", true},
                         Case{"a resolver that always takes its time", false}}) {
        std::atomic<int> lookups{0};
        ClientSettings s = quick_settings(1);
        s.probing = true;
        s.probe_port = 1;
        for (int i = 1; i <= 25; ++i) s.servers.push_back("s" + std::to_string(i) + ".example.net");
        s.resolver = [&, c](const std::string&,
                            const CancelCheck& cancelled) -> std::optional<std::uint32_t> {
            ++lookups;
            const auto until = Clock::now() + 400ms;
            while (Clock::now() < until) {
                if (c.honours_cancel && cancelled && cancelled()) break;
                std::this_thread::sleep_for(5ms);
            }
            return std::nullopt;
        };
        auto client = std::make_unique<CgcBaseClient>(s);
        ASSERT_TRUE(eventually([&] { return lookups.load() >= 1; })) << c.name;
        const auto begin = Clock::now();
        client.reset();  // 25 look-ups of 400 ms would take 10 s
        EXPECT_LT(Clock::now() - begin, 1500ms) << c.name;
        EXPECT_LE(lookups.load(), 3) << c.name;
    }
}

TEST(ConnectionRecovery, AFailedThreadStartLeavesNothingRunning) {
    // The client starts five threads (the probe reader first); make each fail in turn.
    for (int failing = 1; failing <= 5; ++failing) {
        ClientSettings s = quick_settings(1);
        s.probing = true;
        s.probe_port = 1;
        s.servers = {"127.0.0.1"};
        fail_thread_start_for_testing(failing);
        EXPECT_THROW(CgcBaseClient client(s), std::system_error) << "start " << failing;
        fail_thread_start_for_testing(0);
    }
    // And the next client works as usual.
    FakeSotpServer server;
    auto client = forced_client(quick_settings(server.port()));
    client->start();
    EXPECT_TRUE(server.wait_for([](const ReceivedMessage& m) { return m.parsed->is_open(); }));
}

TEST(ConnectionRecovery, BoundedLookUpsFindLocalNamesAndLetACancelledCallerGo) {
    auto local = resolve_ipv4("localhost", 2s);
    ASSERT_TRUE(local);
    EXPECT_EQ(format_ipv4(*local), "127.0.0.1");
    EXPECT_EQ(resolve_ipv4("10.1.2.3", 0ms), parse_dotted_ipv4("10.1.2.3"));  // no look-up
    const auto begin = Clock::now();
    EXPECT_FALSE(resolve_ipv4("name.invalid", 10s, [] { return true; }));
    EXPECT_LT(Clock::now() - begin, 1s);
}

}  // namespace
}  // namespace kemo
