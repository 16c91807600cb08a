// The client object and kemo-cli against the reference server: what a user relies on
// across reconnections, and the publishing throttle.
#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "cli_runner.h"
#include "server_fixture.h"

namespace kemo::testing {
namespace {

using cli::CliRunner;
using cli::Options;
using cli::parse_options;

ClientSettings local_client(std::uint16_t port) {
    ClientSettings s;
    s.sotp_port = port;
    s.probing = false;
    s.reconnect_wait = 20ms;
    s.fallback_probe_wait = 20ms;
    return s;
}

// Counts the notice lines kemo-cli printed so far.
class SharedOutput : public std::stringbuf {
  public:
    int lines_with(const std::string& text) {
        std::lock_guard lock(mutex_);
        int count = 0;
        std::istringstream in(str());
        for (std::string line; std::getline(in, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }

  protected:
    int sync() override { return 0; }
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

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(ClientAgainstServer, FollowingGoesOnAfterTheServerRestarts) {
    TempDir data;
    auto server = std::make_unique<TestServer>(data.path());
    const std::uint16_t port = server->sotp_port();

    auto parsed = parse_options({"--user", "demo", "follow", "苏州"});
    ASSERT_TRUE(parsed.options);
    CgcBaseClient client(local_client(port));
    client.set_app_name("Logistics");
    client.set_server_address("127.0.0.1");
    client.set_server_forced(true);
    SharedOutput buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    CliRunner runner(*parsed.options, client, out, err);
    client.add_handler(&runner);
    auto status = std::async(std::launch::async, [&] { return runner.run("demo123"); });

    auto publish = [](TestServer& s, const std::string& message) {
        ASSERT_TRUE(s.info().publish_as("demo2", 1, "苏州", "苏州", message, "13700000000"));
    };
    ASSERT_TRUE(
        wait_until([&] { return client.current_city() == "苏州" && client.is_logged_in(); }));
    std::this_thread::sleep_for(200ms);  // the city change has reached the server
    publish(*server, "重启之前的货源");
    ASSERT_TRUE(wait_until([&] { return buffer.lines_with("重启之前的货源") == 1; }));

    server.reset();  // the server goes away...
    ASSERT_TRUE(wait_until([&] { return !client.is_logged_in(); }));
    server = std::make_unique<TestServer>(data.path(), 0, port);  // ...and comes back
    ASSERT_TRUE(wait_until([&] { return client.is_logged_in(); }));
    std::this_thread::sleep_for(300ms);  // the follow resumes with a new city change
    publish(*server, "重启之后的货源");
    EXPECT_TRUE(wait_until([&] { return buffer.lines_with("重启之后的货源") == 1; }));
    EXPECT_EQ(client.current_city(), "苏州");

    runner.interrupt();
    EXPECT_EQ(status.get(), cli::kOk);
    client.remove_handler(&runner);
}

TEST(ClientAgainstServer, PublishingIsThrottledOnBothSides) {
    TestServer server;
    TestClient c(server.sotp_port(), "demo");
    ASSERT_TRUE(c->LogisticInfoSend(1, "上海", "杭州", "杭州到上海 10吨钢材", "13800000000"));
    EXPECT_EQ(c.wait_sign(7).result, 0);
    // The client refuses the next one within the account's interval without sending.
    EXPECT_FALSE(c->can_send_now());
    EXPECT_GT(c->seconds_until_send(), 0);
    EXPECT_FALSE(c->LogisticInfoSend(1, "上海", "杭州", "再来一条", "13800000000"));
    // Re-publishing is not throttled by the client; the server accepts it as well.
    ASSERT_TRUE(c->LogisticInfoReSend(1, "上海", "杭州", "杭州到上海 10吨钢材", "13800000000"));
    EXPECT_EQ(c.wait_sign(8).result, 0);
}

}  // namespace
}  // namespace kemo::testing
