// Hostile and broken peers: each is closed, and nobody else notices.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "clientcomm/probe_datagram.h"
#include "server_fixture.h"

namespace kemo::testing {
namespace {

// Builds a frame header by hand and appends rest as it stands, with no end byte and no check that
// n matches rest.size(). That lets a test announce a length it doesn't deliver.
std::string frame_with_length(std::uint32_t n, const std::string& rest) {
    std::string f = {'\x02', '\x00', '\x01'};
    // The length goes out low byte first: 16 * 1024 + 1 is 0x4001 and becomes 01 40 00 00.
    for (int i = 0; i < 4; ++i) f += static_cast<char>((n >> (8 * i)) & 0xff);
    return f + rest;
}

TEST(Robustness, EachBrokenPeerIsClosedAloneAndOthersGoOn) {
    TestServer server;
    const std::int32_t global =
        *server.info().publish_as("", 1, "杭州", "", "杭州货源", "13900000003");
    TestClient good(server.sotp_port(), "demo");
    ASSERT_TRUE(good->CityChange("杭州", 0));
    good.wait_sign(3);

    const CCrypter crypter;
    std::string valid = seal_frame(crypter, "ACTIVE SOTP/2.0\nCid: 2\nSid: x\n");
    std::string wrong_end = valid;
    wrong_end.back() = '\x04';
    std::string flood;
    for (int i = 0; i < 1000; ++i) flood += valid;
    struct Case {
        const char* name;
        std::string bytes;
        bool open_first;
    };
    // The first row gives its header an explicit length of 7 because it holds zero bytes, which
    // would end a plain string literal. Its length field, 4, fits "abcd", so the start byte 05 is
    // what the server has to object to.
    const Case cases[] = {
        {"wrong start bytes", std::string("\x05\x00\x01\x04\x00\x00\x00", 7) + "abcd\x03", false},
        {"wrong end byte", wrong_end, true},
        {"hostile length", frame_with_length(0x7fffffff, "abcdefgh"), false},
        {"length past the request bound", frame_with_length(16 * 1024 + 1, ""), true},
        {"undecipherable payload", encode_frame("abc"), true},
        {"payload with a bad trailer", encode_frame(std::string(24, '\x55')), false},
        {"not a message", seal_frame(crypter, "hello, server"), true},
        {"lower-case method", seal_frame(crypter, "open SOTP/2.0\nCid: 1\nApp: x\n"), false},
        {"flood of requests", flood, true},
        {"plain HTTP", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", false},
    };
    // Counts the answers asked for so far. The client's handler keeps earlier messages, so the
    // third case must wait for the third Sign 13 message, not the first.
    int answered = 0;
    for (const Case& c : cases) {
        RawSession bad(server.sotp_port());
        if (c.open_first) bad.open();
        bad.send_bytes(c.bytes);
        EXPECT_TRUE(bad.closed_by_server()) << c.name;

        // The well-behaved client still gets answers and live rows.
        ASSERT_TRUE(good->GetInfoPhone(global - 100000000)) << c.name;
        EXPECT_EQ(good.wait_sign(13, ++answered).phone, "13900000003") << c.name;
    }
    server.info().publish_as("", 1, "杭州", "", "仍在推送", "1");
    // The client's record isn't cleared during the test, so this takes the first Sign 10 message
    // since it connected.
    EXPECT_EQ(good.wait_sign(10).message, "仍在推送");
    EXPECT_GE(server.info().stats().closed_for_misbehaviour, std::size(cases));
}

TEST(Robustness, APeerThatGoesSilentMidFrameIsClosed) {
    // TestServer offers no idle timeout, so the server is built directly. Its 300 ms limit is far
    // below the 5 s that closed_by_server waits.
    InfoServerConfig config;
    config.sotp_port = 0;
    config.probe_port = 0;
    config.idle_timeout = std::chrono::milliseconds(300);
    InfoServer server(config, ServerAccounts{}, nullptr, nullptr);
    server.start();
    RawSession slow(server.sotp_port());
    slow.send_bytes(frame_with_length(16, "half"));  // and never the rest
    EXPECT_TRUE(slow.closed_by_server());
    EXPECT_EQ(server.stats().connections, 0u);
}

TEST(Robustness, AFrameSplitIntoSingleBytesIsStillOneMessage) {
    TestServer server;
    RawSession s(server.sotp_port());
    const CCrypter crypter;
    std::string open = seal_frame(crypter, "OPEN SOTP/2.0\nCid: 1\nApp: Logistics\n");
    // One send per byte makes the server keep a partial header and payload between reads, though
    // TCP may still join some of the bytes.
    for (char byte : open) s.send_bytes(std::string(1, byte));
    auto answer = s.next();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->parsed->is_open());
    EXPECT_EQ(answer->parsed->get_result(), 0);
}

TEST(Robustness, ProbesAreAnsweredUntilSwitchedOff) {
    TestServer server;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.probe_port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto probe = [&](std::uint32_t tick) {
        auto p = make_probe(tick);
        sendto(fd, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    auto answer = [&]() -> std::optional<std::uint32_t> {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return std::nullopt;
        // The buffer is larger than the 14 bytes of an answer, so a longer datagram shows up as a
        // wrong size instead of being cut to fit.
        char buffer[64];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n != 14) return std::nullopt;
        return probe_answer_tick(std::string_view(buffer, 14));
    };
    // A datagram that is not a probe gets nothing; the next probe is answered.
    sendto(fd, "hello", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    probe(0x01020304);
    // An answer to "hello" would be read here in place of the probe's and fail the comparison. The
    // four different tick bytes also bring out a byte-order mistake.
    EXPECT_EQ(answer(), 0x01020304u);

    server.info().set_probes_enabled(false);
    probe(111);
    server.info().set_probes_enabled(true);
    probe(222);
    // The first answer to arrive is for the probe sent after switching back on.
    EXPECT_EQ(answer(), 222u);
    ::close(fd);
}

}  // namespace
}  // namespace kemo::testing
