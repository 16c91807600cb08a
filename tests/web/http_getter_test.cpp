// The GET helper against servers on loopback that answer, fail, stall and flood.

#include "web/http_getter.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <regex>
#include <thread>

#include "local_http_server.h"
#include "text/cache_token.h"

namespace kemo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::LocalHttpServer;

constexpr std::size_t kMiB = 1024 * 1024;

// A bound loopback TCP socket that the test drives by hand.
class RawListener {
  public:
    // A sin_port of zero makes the kernel pick a free port, so tests running side by side do not
    // collide. The backlog goes to listen() unchanged, because the timeout test needs a queue it
    // can fill.
    explicit RawListener(int backlog) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, backlog) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        // bind() does not report the port it chose. getsockname() writes the bound address back
        // into `a`, and the port in it is in network byte order.
        socklen_t size = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
    }
    // Closing the socket frees the port. Two tests rely on this: they let a listener go out of
    // scope to get a port on which nobody listens.
    ~RawListener() { ::close(fd_); }
    int fd() const { return fd_; }
    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A connection to `port` that is started and left alone.
int connect_without_waiting(std::uint16_t port) {
    // SOCK_NONBLOCK lets connect() return while the handshake is still pending, so its result is
    // not looked at. The descriptor belongs to the caller, who has to close it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

// Each test gets its own server and so its own request record, which is why tests can compare
// requests() with absolute numbers. The routes that stall wait at the server's gate; no test opens
// it, so they are released by the server's destructor or by the gate's own time limit.
class HttpGetterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& h = server_.http();
        h.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("hello", "text/plain");
        });
        h.Get("/empty", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("", "text/plain");
        });
        h.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
            // The page has a body on purpose: ResultCodes expects the getter to drop it and still
            // report the 404 in http_status.
            r.status = 404;
            r.set_content("<html>not here</html>", "text/html");
        });
        h.Get("/error", [](const httplib::Request&, httplib::Response& r) {
            // The body is a well-formed document, so a getter that handed on the bodies of error
            // answers would be noticed by the empty body that ResultCodes expects.
            r.status = 500;
            r.set_content("{\"MainTitle\": \"from an error\"}", "application/json");
        });
        h.Get("/redirect",
              [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok"); });
        h.Get("/loop",
              [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
        h.Get("/to-ftp", [](const httplib::Request&, httplib::Response& r) {
            r.set_redirect("ftp://127.0.0.1/x");
        });
        h.Get("/partial", [](const httplib::Request&, httplib::Response& r) {
            // The answer announces 1000 bytes but the provider writes 10 and gives up, so the
            // client sees the connection end 990 bytes early.
            r.set_content_provider(1000, "text/plain",
                                   [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                       sink.write("0123456789", 10);
                                       return false;  // closes the connection
                                   });
        });
        // The answer begins, then the body stalls until the gate opens.
        h.Get("/stall-body", [this](const httplib::Request&, httplib::Response& r) {
            // The headers and ten of the 100 announced bytes go out before the wait. The client
            // has therefore opened the answer and is reading, which is what separates kReadFailed
            // here from kOpenFailed on /slow.
            r.set_content_provider(100, "text/plain",
                                   [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                       sink.write("0123456789", 10);
                                       server_.wait_at_gate();
                                       return false;
                                   });
        });
        // Nothing at all comes until the gate opens.
        h.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
            server_.wait_at_gate();
            r.set_content("late", "text/plain");
        });
        // The number in the path is the body's length: /size/1003 answers 1003 times 'x', with the
        // length announced in the headers.
        h.Get(R"(/size/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(std::string(std::stoul(q.matches[1].str()), 'x'), "text/plain");
        });
        // A body without a length, in 64 KiB pieces, as long as the reader takes it.
        h.Get(R"(/chunked/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
            const std::size_t total = std::stoul(q.matches[1].str());
            r.set_chunked_content_provider(
                "text/plain", [this, total](std::size_t offset, httplib::DataSink& sink) {
                    // `offset` is the number of body bytes written so far. For /chunked/11 the
                    // first call has offset 0 and writes min(65536, 11) = 11 bytes; the second has
                    // offset 11 and ends the body with done().
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    const std::string piece(std::min<std::size_t>(64 * 1024, total - offset), 'y');
                    // The write fails once the client has closed the connection, and returning
                    // false then ends the answer. Only pieces that were accepted are counted, so
                    // chunked_sent_ tells how far the server got.
                    if (!sink.write(piece.data(), piece.size())) return false;
                    chunked_sent_ += piece.size();
                    return true;
                });
        });
        // Started last, so that the route table is complete before the server's thread reads it.
        server_.start();
    }

    std::string url(const std::string& path) const { return server_.base() + path; }

    // A getter that never considers the computer offline.
    static HttpGetter online(HttpGetOptions options = {}) {
        return HttpGetter(std::move(options), [] { return false; });
    }

    LocalHttpServer server_;
    // Atomic because the server's threads add to it while the test reads it.
    std::atomic<std::size_t> chunked_sent_{0};
};

// A failure before a usable answer, whether in the address, the connection, the redirects or the
// status, gives kOpenFailed; a body that breaks off gives kReadFailed. Whatever the failure, the
// body is empty, so a caller never sees part of an answer.
TEST_F(HttpGetterTest, ResultCodes) {
    RawListener closing(8);
    // accept() blocks, so it runs on a thread of its own. It takes exactly one connection, the one
    // made by the "closed before answering" case; without that case the join() below would wait
    // forever.
    std::thread closer([&] {
        const int fd = ::accept(closing.fd(), nullptr, nullptr);
        ::close(fd);  // accepted and closed before any answer
    });
    std::uint16_t closed_port;
    {
        // Binding and releasing a port gives a number that was free a moment ago, so a connection
        // to it is refused at once instead of timing out.
        RawListener gone(1);
        closed_port = gone.port();
    }
    struct Case {
        std::string label, url;
        int code;
        std::string body;
    } const cases[] = {
        {"success", url("/ok"), http_result::kOk, "hello"},
        {"empty body", url("/empty"), http_result::kOk, ""},
        {"redirect followed", url("/redirect"), http_result::kOk, "hello"},
        {"not found", url("/missing"), http_result::kOpenFailed, ""},
        {"server error", url("/error"), http_result::kOpenFailed, ""},
        {"endless redirects", url("/loop"), http_result::kOpenFailed, ""},
        {"redirect to another protocol", url("/to-ftp"), http_result::kOpenFailed, ""},
        {"closed before answering", closing.url(), http_result::kOpenFailed, ""},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(closed_port) + "/",
         http_result::kOpenFailed, ""},
        {"body cut short", url("/partial"), http_result::kReadFailed, ""},
        {"not an address", "not an address", http_result::kOpenFailed, ""},
        {"another protocol", "file:///etc/passwd", http_result::kOpenFailed, ""},
        {"no host", "http:///ok", http_result::kOpenFailed, ""},
    };
    // One getter serves all cases in turn, so a failed request must leave nothing behind that
    // changes the next one.
    const HttpGetter getter = online();
    for (const Case& c : cases) {
        const HttpGetResult r = getter.get(c.url);
        EXPECT_EQ(r.code, c.code) << c.label;
        EXPECT_EQ(r.body, c.body) << c.label;
        EXPECT_FALSE(r.cancelled) << c.label;
        EXPECT_EQ(r.error, "") << c.label;  // libcurl was there
    }
    closer.join();
    // The code alone cannot tell a 404 from a refused connection, as both are kOpenFailed; the
    // status is what keeps them apart.
    EXPECT_EQ(getter.get(url("/missing")).http_status, 404);
    EXPECT_EQ(getter.get(url("/ok")).http_status, 200);
}

TEST_F(HttpGetterTest, AsksNoCacheAndNamesItselfByTheSecondsSinceBoot) {
    // The clock is read before and after the request because the second may change in between.
    // With 5000 before and 5001 after, both Agent5000 and Agent5001 are right.
    const std::uint32_t before = boot_tick_ms() / 1000;
    ASSERT_EQ(online().get(url("/ok")).code, http_result::kOk);
    const std::uint32_t after = boot_tick_ms() / 1000;
    const auto seen = server_.requests_seen();
    // The assertion guards the access to seen[0] below, and also shows that one get() makes one
    // request.
    ASSERT_EQ(seen.size(), 1u);
    const httplib::Headers& h = seen[0].headers;
    auto header = [&](const char* name) {
        auto it = h.find(name);
        return it == h.end() ? std::string("<none>") : it->second;
    };
    EXPECT_EQ(header("Accept"), "*/*");
    EXPECT_EQ(header("Pragma"), "no-cache");
    EXPECT_EQ(header("Cache-Control"), "no-cache");
    const std::string agent = header("User-Agent");
    std::smatch m;
    // regex_match has to cover the whole string, so nothing may stand before or after the name and
    // its digits. It is an ASSERT because m[1] is read next.
    ASSERT_TRUE(std::regex_match(agent, m, std::regex("Agent([0-9]+)"))) << agent;
    const auto seconds = std::stoul(m[1].str());
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
}

TEST_F(HttpGetterTest, BodiesAreCappedAtTheLimit) {
    const HttpGetter getter = online();
    // The sizes below are built on the default limit. If the default changes, the test stops here
    // rather than failing in a confusing way further on.
    ASSERT_EQ(getter.options().max_body_bytes, 4 * kMiB);

    // The limit is inclusive: 4 * 1048576 = 4194304 bytes still pass, and one byte more is
    // refused.
    const HttpGetResult exact = getter.get(url("/size/" + std::to_string(4 * kMiB)));
    EXPECT_EQ(exact.code, http_result::kOk);
    EXPECT_EQ(exact.body.size(), 4 * kMiB);

    // Announced larger than allowed: refused before the body is read.
    const HttpGetResult announced = getter.get(url("/size/" + std::to_string(4 * kMiB + 1)));
    EXPECT_EQ(announced.code, http_result::kReadFailed);
    EXPECT_TRUE(announced.body.empty());

    // Not announced: the reading stops at the limit, long before the server is done.
    const HttpGetResult chunked = getter.get(url("/chunked/" + std::to_string(512 * kMiB)));
    EXPECT_EQ(chunked.code, http_result::kReadFailed);
    EXPECT_TRUE(chunked.body.empty());
    // The server may run ahead of the reader by whatever the socket buffers hold, so the bound is
    // loose: 64 MiB is 16 times the limit, yet only an eighth of the 512 MiB on offer.
    EXPECT_LT(chunked_sent_.load(), 64 * kMiB);

    HttpGetOptions tiny;
    // The same edge without an announced length, where the getter has to count: 11 bytes fail
    // against a limit of 10 and pass against a limit of 11.
    tiny.max_body_bytes = 10;
    EXPECT_EQ(online(tiny).get(url("/chunked/11")).code, http_result::kReadFailed);
    tiny.max_body_bytes = 11;
    EXPECT_EQ(online(tiny).get(url("/chunked/11")).body, std::string(11, 'y'));
}

TEST_F(HttpGetterTest, TimeoutsEndSilentServers) {
    // Both limits are far below the 3 s checked below, and those are far below the gate's default
    // wait of 20 s. A request that returns in time was therefore ended by the getter's timeout and
    // not by the server.
    HttpGetOptions quick;
    quick.connect_timeout = 300ms;
    quick.transfer_timeout = 400ms;
    const HttpGetter getter = online(quick);

    auto t0 = Clock::now();
    EXPECT_EQ(getter.get(url("/slow")).code, http_result::kOpenFailed);  // nothing came
    EXPECT_LT(Clock::now() - t0, 3s);

    t0 = Clock::now();
    EXPECT_EQ(getter.get(url("/stall-body")).code, http_result::kReadFailed);  // the body stalled
    EXPECT_LT(Clock::now() - t0, 3s);

    // A listener whose queue is full never completes a connection.
    RawListener full(0);
    // Nobody calls accept() on `full`, so finished connections stay in its queue. Four attempts
    // are more than a backlog of 0 holds, which leaves no room for the getter's own connection.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) fillers.push_back(connect_without_waiting(full.port()));
    // The kernel completes the handshakes in the background; the pause lets the queue fill before
    // the getter tries.
    std::this_thread::sleep_for(50ms);
    t0 = Clock::now();
    EXPECT_EQ(getter.get(full.url()).code, http_result::kOpenFailed);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    // A refused connection would give kOpenFailed as well, but at once. The lower bound, a little
    // under the 300 ms connect timeout, proves that the getter really waited.
    EXPECT_GE(waited, 250ms);  // it did wait for the connection, and no longer than allowed
    EXPECT_LT(waited, 3s);
    // The fillers have to stay open until the getter has returned, since they are what keeps the
    // queue full.
    for (int fd : fillers) ::close(fd);
}

TEST_F(HttpGetterTest, AStopRequestEndsTheRequestAtOnce) {
    const HttpGetter getter = online();  // the full timeouts: only the stop can end these
    struct Case {
        const char* path;
        int code;
    } const cases[] = {
        {"/slow", http_result::kOpenFailed},
        {"/stall-body", http_result::kReadFailed},
    };
    for (const Case& c : cases) {
        std::vector<std::chrono::microseconds> latencies;
        for (int round = 0; round < 3; ++round) {
            // Each round needs a fresh source, because a stop request cannot be taken back.
            std::stop_source stop;
            std::promise<HttpGetResult> done;
            auto result = done.get_future();
            // The server's record grows over all rounds and cases, so this round's request is
            // recognised by the count rising above the value taken here.
            const std::size_t before = server_.requests();
            // Declared after `stop` and `done`, the thread is joined before either is destroyed,
            // even when the ASSERT below leaves the function early.
            std::jthread worker([&] { done.set_value(getter.get(url(c.path), stop.get_token())); });
            // Wait until the request is at the server and stalled there.
            const auto until = Clock::now() + 5s;
            while (server_.requests() == before && Clock::now() < until) {
                std::this_thread::sleep_for(5ms);
            }
            // A request is counted before its route runs. The pause gives /stall-body time to send
            // its headers and first bytes; a stop arriving earlier could end the request while it
            // is still being opened and change the expected code.
            std::this_thread::sleep_for(50ms);
            const auto asked = Clock::now();
            stop.request_stop();
            // An ASSERT, because result.get() below would otherwise block on a getter that ignores
            // the stop.
            ASSERT_EQ(result.wait_for(5s), std::future_status::ready) << c.path;
            latencies.push_back(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asked));
            const HttpGetResult r = result.get();
            EXPECT_EQ(r.code, c.code) << c.path;
            EXPECT_TRUE(r.cancelled) << c.path;
            EXPECT_TRUE(r.body.empty()) << c.path;
        }
        // The wait is woken by the stop, not ended by the next poll of the transfer (which
        // comes some 100 ms later on a silent connection): the quickest of three rounds
        // shows it on a busy machine too.
        const auto [fastest, slowest] = std::minmax_element(latencies.begin(), latencies.end());
        EXPECT_LT(*fastest, 40ms) << c.path;
        EXPECT_LT(*slowest, 1s) << c.path;
        // The casts match %lld whatever integer type the library uses for the microsecond count.
        std::printf("[ measured ] stop to return on %s: fastest %lld us, slowest %lld us\n", c.path,
                    static_cast<long long>(fastest->count()),
                    static_cast<long long>(slowest->count()));
    }
}

TEST_F(HttpGetterTest, AStopRequestedBeforehandSendsNothing) {
    std::stop_source stop;
    stop.request_stop();
    const HttpGetResult r = online().get(url("/ok"), stop.get_token());
    // The code is the same as for an ordinary failure to open, so callers have to look at
    // `cancelled` to tell the two apart.
    EXPECT_EQ(r.code, http_result::kOpenFailed);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(server_.requests(), 0u);
}

TEST_F(HttpGetterTest, OfflineSendsNothingExceptToLoopback) {
    // The back end under a name that is not loopback, pinned to this test's server.
    const std::string pin = "backend.kemo.test:" + std::to_string(server_.port()) + ":127.0.0.1";
    const std::string named = "http://backend.kemo.test:" + std::to_string(server_.port()) + "/ok";
    std::atomic<int> asked{0};
    std::atomic<bool> offline{true};
    // The callback counts its calls and answers from a flag the test can flip. The system's proxy
    // is switched off so that a proxy set on the test machine cannot take the request.
    const HttpGetter getter({.system_proxy = false, .pinned_addresses = {pin}}, [&] {
        ++asked;
        return offline.load();
    });

    EXPECT_EQ(getter.get(named).code, http_result::kOffline);
    EXPECT_EQ(server_.requests(), 0u);
    // Asked once for the one request, and the answer alone was enough: the server saw nothing.
    EXPECT_EQ(asked.load(), 1);

    // Loopback needs no network: not even asked.
    for (const std::string& host : {std::string("127.0.0.1"), std::string("localhost")}) {
        const HttpGetResult r =
            getter.get("http://" + host + ":" + std::to_string(server_.port()) + "/ok");
        EXPECT_EQ(r.code, http_result::kOk) << host;
        EXPECT_EQ(r.body, "hello") << host;
    }
    // Still 1 from the request above: both loopback requests went through while the flag said
    // offline, without the callback being consulted.
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(server_.requests(), 2u);

    // The getter stays the same object, so the next request succeeds only if the state is asked
    // again for each request and not remembered.
    offline = false;
    EXPECT_EQ(getter.get(named).body, "hello");  // the same address reaches the server online
    EXPECT_EQ(server_.requests(), 3u);
}

TEST_F(HttpGetterTest, TheEnvironmentsProxyButNeverForLoopback) {
    // A proxy on a port where nobody listens makes its use visible: a request sent through it
    // fails, and one that bypasses it reaches the server.
    std::uint16_t dead_port;
    {
        RawListener gone(1);
        dead_port = gone.port();
    }
    struct SavedVariable {
        const char* name;
        std::optional<std::string> value;
    };
    // The environment belongs to the whole process and outlives this test, so the old values are
    // kept for the end. nullopt marks a variable that was not set, which differs from one set to
    // an empty text.
    std::vector<SavedVariable> saved;
    for (const char* name : {"http_proxy", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        // All five are cleared first: a no_proxy entry could exempt the test's host, and an
        // all_proxy could supply a different proxy.
        unsetenv(name);
    }
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(dead_port)).c_str(), 1);

    const std::string pin = "backend.kemo.test:" + std::to_string(server_.port()) + ":127.0.0.1";
    const std::string named = "http://backend.kemo.test:" + std::to_string(server_.port()) + "/ok";
    // Through the (dead) proxy of the environment.
    EXPECT_EQ(online({.pinned_addresses = {pin}}).get(named).code, http_result::kOpenFailed);
    // The name is pinned to the live server, so a getter that ignored the proxy would have
    // succeeded and left a request here.
    EXPECT_EQ(server_.requests(), 0u);
    // Without a proxy.
    EXPECT_EQ(online({.system_proxy = false, .pinned_addresses = {pin}}).get(named).body, "hello");
    // Loopback bypasses it.
    EXPECT_EQ(online().get(url("/ok")).body, "hello");

    // The EXPECTs above do not leave the function, so this loop is reached even after a failure.
    // An ASSERT placed before it would return early and leave the changed variables to later
    // tests.
    for (const SavedVariable& v : saved) {
        if (v.value) {
            setenv(v.name, v.value->c_str(), 1);
        } else {
            unsetenv(v.name);
        }
    }
}

TEST_F(HttpGetterTest, OneGetterServesSeveralThreadsAtOnce) {
    const HttpGetter getter = online();
    std::vector<std::future<HttpGetResult>> results;
    for (int i = 0; i < 4; ++i) {
        // std::launch::async forces a thread for each request, as the default policy may run them
        // one after another inside get(). `i` is captured by value because the loop goes on
        // changing it.
        results.push_back(std::async(std::launch::async, [&, i] {
            return getter.get(url("/size/" + std::to_string(1000 + i)));
        }));
    }
    for (int i = 0; i < 4; ++i) {
        const HttpGetResult r = results[i].get();
        EXPECT_EQ(r.code, http_result::kOk);
        // Every request asks for its own length, 1000 to 1003, so a body delivered to the wrong
        // caller would show.
        EXPECT_EQ(r.body.size(), 1000u + i);
    }
}

}  // namespace
}  // namespace kemo
