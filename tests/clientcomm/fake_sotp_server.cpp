/*
 * Runs a small threaded TCP peer for the client tests. One thread accepts connections and starts a
 * reader thread for each; a reader turns the byte stream into frames, deciphers and parses them,
 * may answer an OPEN, and queues the message. The test thread takes messages from that queue and
 * writes to the newest connection. One mutex guards the queue, the descriptor list and the
 * counters, and a condition variable wakes the waiting test.
 */
#include "fake_sotp_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "clientcomm/sotp_frame.h"
#include "text/gbk.h"

namespace kemo::testing {

// The pl length is measured with gbk_width, not size(), because send() converts the text to GBK
// before sealing it. For example, Account, string and demo give "Pv: Account;pt=string;pl=4", then
// "demo" on its own line.
std::string pv(const std::string& name, const std::string& type, const std::string& value_utf8) {
    return "Pv: " + name + ";pt=" + type + ";pl=" + std::to_string(gbk_width(value_utf8)) + "\n" +
           value_utf8 + "\n";
}

FakeSotpServer::FakeSotpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0) {
        throw std::runtime_error("fake server cannot listen");
    }
    // The address was bound with port 0, so the system picked a free port, and only getsockname
    // can tell which one.
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, when the listener is ready and the members the thread uses, some declared
    // after acceptor_, are constructed.
    acceptor_ = std::jthread([this] { accept_loop(); });
}

FakeSotpServer::~FakeSotpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    // The acceptor must end first: after this join no new descriptor or reader can appear behind
    // the clean-up below.
    acceptor_.join();
    // Shutting the sockets down makes each blocked recv return, which lets the readers finish. The
    // descriptors are closed only after the join, so no reader is left using a closed number. The
    // mutex must not be held while joining, since readers take it.
    drop_connections();
    readers_.clear();  // joins
    ::close(listener_);
    std::lock_guard lock(mutex_);
    for (int fd : fds_) ::close(fd);
}

void FakeSotpServer::accept_loop() {
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::lock_guard lock(mutex_);
        fds_.push_back(fd);
        int connection = ++connection_count_;
        readers_.emplace_back([this, fd, connection] { serve(fd, connection); });
    }
}

void FakeSotpServer::serve(int fd, int connection) {
    FrameReader reader;
    std::string payload;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        for (FrameReader::Event e; (e = reader.next(payload)) != FrameReader::Event::NeedMore;) {
            if (e != FrameReader::Event::Frame) continue;
            auto text = crypter_.decipher(payload);
            if (!text) continue;
            auto parsed = std::make_shared<CPPSotp2>();
            parsed->parse(*text);
            // The answer goes out before the message is queued, so once wait_for() hands a test
            // this OPEN, whatever the test sends next follows the answer on the wire.
            if (answer_open && parsed->method() == SotpMethod::Open) {
                std::string sid;
                {
                    std::lock_guard lock(mutex_);
                    sid = "sid" + std::to_string(next_sid_++);
                }
                std::string answer =
                    seal_frame(crypter_, "OPEN SOTP/2.0 0\nCid: 1\nSid: " + sid + "\n");
                ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            {
                std::lock_guard lock(mutex_);
                // The text is stored as UTF-8 for matching, while parsed was built from the
                // deciphered bytes before conversion.
                received_.push_back({connection, gbk_to_utf8(*text).text, parsed});
            }
            cv_.notify_all();
        }
    }
}

std::optional<ReceivedMessage> FakeSotpServer::wait_for(
    const std::function<bool(const ReceivedMessage&)>& match, std::chrono::milliseconds timeout) {
    // The lock is held while match runs, so match must not call back into methods of this server
    // that lock the mutex.
    std::unique_lock lock(mutex_);
    // A fixed deadline, so messages that do not match cannot prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (!received_.empty()) {
            ReceivedMessage message = std::move(received_.front());
            received_.pop_front();
            if (match(message)) return message;
        }
        // A message that arrives right at the deadline still gets looked at, because the loop
        // gives up only when the queue is empty too.
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && received_.empty()) {
            return std::nullopt;
        }
    }
}

std::optional<ReceivedMessage> FakeSotpServer::wait_for_api(const std::string& api,
                                                            std::chrono::milliseconds timeout) {
    return wait_for(
        [&](const ReceivedMessage& m) {
            // The newlines on both sides demand the whole line, so a longer name that merely
            // starts with api does not match.
            return m.text.find("\nApi: " + api + "\n") != std::string::npos;
        },
        timeout);
}

// Returns false as soon as something other than ACTIVE turns up, and otherwise takes the full
// window.
bool FakeSotpServer::quiet_for(std::chrono::milliseconds window) {
    return !wait_for(
        [](const ReceivedMessage& m) { return m.parsed->method() != SotpMethod::Active; }, window);
}

bool FakeSotpServer::send_raw(const std::string& bytes) {
    int fd;
    {
        std::lock_guard lock(mutex_);
        if (fds_.empty()) return false;
        fd = fds_.back();
    }
    // MSG_NOSIGNAL turns a write to a closed connection into a failed send instead of a SIGPIPE
    // that would end the test process. A partial write also counts as failure.
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

bool FakeSotpServer::send(const std::string& text) {
    return send_raw(seal_frame(crypter_, utf8_to_gbk(text).text));
}

void FakeSotpServer::drop_connections() {
    std::lock_guard lock(mutex_);
    // The descriptors stay in the list, so until the client connects again send() still picks the
    // dropped connection and fails.
    for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
}

int FakeSotpServer::connections() const {
    std::lock_guard lock(mutex_);
    // Counts connections accepted so far; dropping them does not lower it.
    return connection_count_;
}

}  // namespace kemo::testing
