/*
 * Sets up both ends of a server test on the loopback interface: a DevServer started with fixed
 * options, and either a hand-driven socket or a real client object talking to it. RawSession seals
 * and sends its own frames and gathers replies through a frame reader; its calls carry the session
 * id that open() stores, so open() or login() comes first. TestClient owns a RecordingHandler,
 * which appends each message to a list under a mutex and wakes the waiters that search it. Waiting
 * removes nothing from that list, so counts run from the client's start or the last clear().
 */
#include "server_fixture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "text/gbk.h"

namespace kemo::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kemo-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestServer::TestServer(std::string data_dir, int history, std::uint16_t sotp_port) {
    ServerOptions o;
    o.sotp_port = sotp_port;
    o.probe_port = 0;
    o.http_port = 0;
    o.history = history;
    o.seed = 7;
    o.data_dir = std::move(data_dir);
    server_ = std::make_unique<DevServer>(o);
    server_->start();
}

TestServer::~TestServer() { server_->stop(); }

RawSession::RawSession(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        throw std::runtime_error("cannot connect to the test server");
    }
}

RawSession::~RawSession() { ::close(fd_); }

void RawSession::send_bytes(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and kill the test program.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;  // the server may have closed us; the test looks at that
        done += static_cast<std::size_t>(n);
    }
}

void RawSession::send_text(const std::string& utf8) {
    send_bytes(seal_frame(crypter_, utf8_to_gbk(utf8).text));
}

std::optional<RawMessage> RawSession::next(std::chrono::milliseconds timeout) {
    // One deadline covers the whole call, so a message arriving in small pieces can't stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string payload;
    for (;;) {
        // Buffered bytes come first: one recv can bring several frames, and those left over stay
        // in reader_ for later calls.
        if (reader_.next(payload) == FrameReader::Event::Frame) {
            auto text = crypter_.decipher(payload);
            if (!text) return std::nullopt;
            RawMessage m{std::make_shared<CPPSotp2>(), gbk_to_utf8(*text).text};
            m.parsed->parse(*text);
            return m;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // poll takes a negative timeout as no limit, so a passed deadline must return here.
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[65536];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

// Skipped messages are lost to later calls. Each next() gets the full timeout again, so the total
// wait can be longer than timeout.
std::optional<RawMessage> RawSession::next_sign(std::int32_t sign,
                                                std::chrono::milliseconds timeout) {
    for (;;) {
        auto m = next(timeout);
        if (!m || (m->parsed->is_call_message() && m->parsed->get_sign() == sign)) return m;
    }
}

// Reads the socket directly, past reader_, so the session can't go on with next() afterwards. A
// timeout counts as not closed.
bool RawSession::closed_by_server(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n == 0) return true;
        // A server that closes with unread input still waiting resets the connection, so a reset
        // counts as closed too.
        if (n < 0) return errno == ECONNRESET;
    }
}

std::string RawSession::open() {
    send_text("OPEN SOTP/2.0\nCid: 1\nApp: Logistics\n");
    auto m = next();
    if (!m || !m->parsed->is_open()) throw std::runtime_error("no OPEN answer");
    sid_ = m->parsed->session_id();
    return sid_;
}

void RawSession::call(
    const std::string& api, std::int32_t sign,
    const std::vector<std::tuple<std::string, std::string, std::string>>& params) {
    std::string text = "CALL SOTP/2.0\nSid: " + sid_ + "\nCid: " + std::to_string(++cid_) +
                       "\nSign: " + std::to_string(sign) + "\nApi: " + api + "\n";
    for (const auto& [name, type, value] : params) {
        // pl counts GBK bytes, not UTF-8 ones: "杭州" gives pl=4, though it takes six bytes in
        // value.
        text += "Pv: " + name + ";pt=" + type + ";pl=" + std::to_string(gbk_width(value)) + "\n" +
                value + "\n";
    }
    send_text(text);
}

// Opens a session if there is none yet, and returns the server's result code unjudged, so a test
// can also check a refusal.
std::int32_t RawSession::login(const std::string& account, const std::string& password) {
    if (sid_.empty()) open();
    call("AccRegister", 1,
         {{"Account", "string", account},
          {"Password", "string", password},
          {"ClientType", "int", "0"},
          {"VerCode", "int", "49"}});
    auto m = next_sign(1);
    if (!m) throw std::runtime_error("no login answer");
    return m->parsed->get_result();
}

void RecordingHandler::on_message(const IResponse& m) {
    Seen s;
    s.sign = m.get_sign();
    s.result = m.get_result();
    s.open = m.is_open();
    s.line_num = m.get_int("LineNum");
    s.msg_count = m.get_int("MsgCount");
    s.global_id = m.get_int("GlobalID");
    s.id = m.get_int("ID");
    s.user_id = m.get_int("UserID");
    s.type_id = m.get_int("TypeID");
    s.city_id = m.get_int("CityID");
    s.message = m.get_string("Message");
    s.phone = m.get_string("Phone");
    s.reason = m.get_string("Reason");
    s.title = m.get_string("Title");
    s.content = m.get_string("Content");
    s.account = m.get_string("Account");
    s.city = m.get_string("City");
    s.from_city = m.get_string("FromCity");
    s.to_city = m.get_string("ToCity");
    s.send_time = m.get_string("SendTime");
    s.state = m.get_string("State");
    s.ext = m.get_string("Ext");
    s.company = m.get_string("Company");
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(s));
    cv_.notify_all();
}

std::vector<Seen> RecordingHandler::wait_for(const std::function<bool(const Seen&)>& match,
                                             std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::vector<Seen> found;
    cv_.wait_for(lock, timeout, [&] {
        // The predicate runs again after each wake-up and scans the whole list, so old matches
        // must go or they would be counted twice.
        found.clear();
        for (const Seen& s : seen_) {
            if (match(s)) found.push_back(s);
        }
        return found.size() >= count;
    });
    return found;
}

std::vector<Seen> RecordingHandler::seen() {
    std::lock_guard lock(mutex_);
    return seen_;
}

void RecordingHandler::clear() {
    std::lock_guard lock(mutex_);
    seen_.clear();
}

std::function<bool(const Seen&)> sign_is(std::int32_t sign) {
    return [sign](const Seen& s) { return !s.open && s.sign == sign; };
}

TestClient::TestClient(std::uint16_t port, const std::string& account,
                       const std::string& password) {
    ClientSettings s;
    s.sotp_port = port;
    s.probing = false;
    s.reconnect_wait = 20ms;
    s.fallback_probe_wait = 20ms;
    // Keep-alives and resends are set an hour apart so that neither adds traffic of its own while
    // a test runs.
    s.keep_alive_interval = 1h;
    s.resend_period = 1h;
    client_ = std::make_unique<CgcBaseClient>(std::move(s));
    client_->set_app_name("Logistics");
    // The handler must be in place before start(), or the OPEN answer awaited below could be
    // missed.
    client_->add_handler(&handler_);
    client_->set_server_address("127.0.0.1");
    client_->set_server_forced(true);
    client_->start();
    if (handler_.wait_for([](const Seen& s) { return s.open; }).empty()) {
        throw std::runtime_error("no OPEN answer");
    }
    client_->AccRegister(account, password);
    // Any answer with Sign 1 ends the wait. Its result isn't looked at, so a refused login also
    // yields a client.
    if (handler_.wait_for(sign_is(1)).empty()) throw std::runtime_error("no login answer");
}

TestClient::~TestClient() {
    // The client holds a pointer to handler_, so it is stopped and destroyed while the handler
    // still exists.
    client_->stop();
    client_.reset();
}

Seen TestClient::wait_sign(std::int32_t sign, std::size_t count) {
    auto found = handler_.wait_for(sign_is(sign), count);
    if (found.size() < count) {
        // ADD_FAILURE marks the test as failed but lets it go on, so the caller gets an empty Seen
        // rather than an index past the end.
        ADD_FAILURE() << "no message with Sign " << sign << " (wanted " << count << ", saw "
                      << found.size() << ")";
        return Seen{};
    }
    return found[count - 1];
}

}  // namespace kemo::testing
