/*
 * Serves the clients' TCP protocol and the UDP probes from a single epoll thread. Incoming bytes
 * go from read_connection() through framing, deciphering and parsing to handle_frame() and
 * handle_call(); answers leave by send_text() and send_frame(), directly or through the
 * connection's output buffer. publish() stores a notice and pushes it to matching followers and
 * searchers. Connections are marked for closing while in use and destroyed later by
 * close_marked(). The public calls that need the loop's state reach it through run_on_loop(),
 * which queues work for the loop thread and waits for it.
 */
#include "info_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <json/json.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <random>
#include <system_error>

#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/md5.h"
#include "clientcomm/probe_datagram.h"
#include "clientcomm/sotp_frame.h"
#include "clientcomm/sotp_vocabulary.h"
#include "info/city_list.h"
#include "message_writer.h"
#include "password_hash.h"
#include "request_header.h"
#include "text/gbk.h"

namespace kemo {
namespace {

// Epoll's user data is either one of these tokens or a connection id, so connection ids must start
// above 3; otherwise a client would be taken for the listener, the probe socket or the wake-up.
constexpr std::uint64_t kListenToken = 1;
constexpr std::uint64_t kProbeToken = 2;
constexpr std::uint64_t kWakeToken = 3;
constexpr std::int32_t kPageLines = 30;
constexpr std::size_t kReadBudget = 64 * 1024;  // per readiness event, so no client starves others
constexpr std::size_t kMaxMessageBytes = 1000;  // GBK bytes of a published notice text
constexpr std::size_t kMaxRequestPayload = 16 * 1024;

// Reads errno, so it must be called right after the failing system call, before anything else can
// overwrite it.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

sockaddr_in make_address(const std::string& host, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) {
        throw std::invalid_argument("not an IPv4 address: " + host);
    }
    return a;
}

// Asks the socket rather than the configuration, since a configured port of 0 lets the kernel
// choose one.
std::uint16_t bound_port(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

std::string compact_json(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// "扬州.江都" is the city 扬州 with a town: searches go by the city.
std::string_view city_part(std::string_view name) {
    std::size_t dot = name.find('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// A number that differs for each local calendar day, used to notice a change of day: 1 February
// 2024 has tm_yday 31 and gives 2024031.
int local_day(std::int64_t unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 1000 + tm.tm_yday;
}

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// State of one client, owned by connections_ and used on the loop thread. The session id can
// outlive a login. city_lines and search_lines hold store line numbers taken when the list was
// made, so pages stay stable while new notices arrive.
struct InfoServer::Connection {
    std::uint64_t id = 0;
    int fd = -1;
    std::string peer_ip;
    // Requests are at most 1,999 bytes of text; a peer announcing far more is not a client.
    FrameReader reader{kMaxRequestPayload};
    std::string out;
    // Bytes of `out` already sent; the unsent part runs from here to the end.
    std::size_t out_offset = 0;
    bool want_write = false;
    bool closing = false;
    bool draining = false;  // closes once `out` is written; its requests are not read
    std::chrono::steady_clock::time_point last_input;
    double tokens = 0;
    std::chrono::steady_clock::time_point last_refill;

    std::string sid;
    // Index into both accounts_ and account_states_; empty until a login succeeds.
    std::optional<std::size_t> account;
    std::string client_key;

    std::int32_t follow_city = 0;  // 0: not following
    NoticeQuery follow;
    std::vector<std::int32_t> city_lines;  // the stream's history when it was chosen

    bool searching = false;
    NoticeQuery search;
    std::vector<std::int32_t> search_lines;
};

// account_states_ gets one entry per account, so one index finds both. A null store becomes one
// with no file opened, a null generator one with the fixed seed 1.
InfoServer::InfoServer(InfoServerConfig config, ServerAccounts accounts,
                       std::unique_ptr<NoticeStore> store,
                       std::unique_ptr<NoticeGenerator> generator)
    : config_(std::move(config)),
      accounts_(std::move(accounts)),
      account_states_(accounts_.size()),
      store_(store ? std::move(store) : std::make_unique<NoticeStore>()),
      generator_(generator ? std::move(generator) : std::make_unique<NoticeGenerator>(1)),
      crypter_(config_.cipher_key) {}

InfoServer::~InfoServer() { stop(); }

// Throws at the first failure and leaves the descriptors opened so far in their members, where
// stop() closes them.
void InfoServer::start() {
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd_ < 0) fail("epoll_create1");

    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0) fail("socket");
    int one = 1;
    // Lets a restarted server bind while connections of the previous run are still in TIME_WAIT.
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = make_address(config_.bind_address, config_.sotp_port);
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("bind (SOTP port)");
    }
    if (listen(listen_fd_, 1024) != 0) fail("listen");
    sotp_port_ = bound_port(listen_fd_);

    udp_fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (udp_fd_ < 0) fail("socket (probe)");
    address = make_address(config_.bind_address, config_.probe_port);
    if (bind(udp_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("bind (probe port)");
    }
    probe_port_ = bound_port(udp_fd_);

    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) fail("eventfd");

    for (auto [fd, token] : {std::pair{listen_fd_, kListenToken}, std::pair{udp_fd_, kProbeToken},
                             std::pair{wake_fd_, kWakeToken}}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = token;
        if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &e) != 0) fail("epoll_ctl");
    }
    {
        // Set before the thread exists, so that work posted from now on is queued for its first
        // pass rather than run by the caller beside it.
        std::lock_guard lock(post_mutex_);
        loop_running_ = true;
    }
    last_tick_ = last_sweep_ = last_flush_ = std::chrono::steady_clock::now();
    thread_ = std::jthread([this] { loop(); });
}

void InfoServer::stop() {
    // The flag must be set before the wake-up, or the loop could wake, see no reason to end and
    // wait again. Descriptors are closed after the join because the loop still uses them; each
    // becomes -1, so a second stop() closes nothing twice.
    stopping_ = true;
    if (thread_.joinable()) {
        wake();
        thread_.join();
    }
    for (int* fd : {&listen_fd_, &udp_fd_, &wake_fd_, &epoll_fd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    try {
        store_->flush();
    } catch (const std::exception&) {
        // Reported by the loop's flushes already; nothing more can be done when stopping.
    }
}

void InfoServer::wake() {
    std::uint64_t one = 1;
    if (wake_fd_ >= 0) {
        [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
    }
}

// Runs the work where it has sole use of the server's state and returns when it is done, so
// callers may capture their locals by reference. It must not be called from the loop thread while
// the loop runs: that thread would wait for a queue only it can empty.
void InfoServer::run_on_loop(std::function<void()> work) {
    std::promise<void> done;
    auto finished = done.get_future();
    {
        std::unique_lock lock(post_mutex_);
        if (loop_running_) {
            posted_.push_back([&] {
                work();
                done.set_value();
            });
            // Released before waiting, because the loop takes the same mutex to fetch the work.
            lock.unlock();
            wake();
            finished.wait();
            return;
        }
    }
    work();  // no loop thread: nothing runs concurrently
}

void InfoServer::loop() {
    epoll_event events[256];
    while (!stopping_) {
        // The wait bounds how late the timers run. A rate of 50 gives 20 ms, 5 gives 200 cut to
        // 100, and 2000 gives 0 raised to 1, which keeps the loop from polling without pause. A
        // paced flood can shorten it further.
        int timeout_ms = 200;
        if (config_.rate > 0)
            timeout_ms = std::clamp(static_cast<int>(1000.0 / config_.rate), 1, 100);
        if (flood_left_ > 0 && flood_rate_ > 0)
            timeout_ms = std::min(timeout_ms, std::clamp(int(1000.0 / flood_rate_), 2, 100));
        int n = epoll_wait(epoll_fd_, events, 256, timeout_ms);
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            std::uint64_t token = events[i].data.u64;
            if (token == kListenToken) {
                accept_connections();
            } else if (token == kProbeToken) {
                answer_probes();
            } else if (token == kWakeToken) {
                std::uint64_t count;
                [[maybe_unused]] ssize_t r = ::read(wake_fd_, &count, sizeof count);
            } else if (Connection* c = find_connection(token)) {
                // Data may still be waiting when the peer hangs up, so an event that includes
                // EPOLLIN is read first and recv finds the end itself; without EPOLLIN the
                // connection is closed at once.
                if (!c->closing && (events[i].events & (EPOLLERR | EPOLLHUP)) &&
                    !(events[i].events & EPOLLIN)) {
                    mark_closed(*c, false);
                }
                if (!c->closing && (events[i].events & EPOLLIN)) read_connection(*c);
                if (!c->closing && (events[i].events & EPOLLOUT)) write_connection(*c);
            }
            // Connections can be destroyed between events because events carry ids, not pointers:
            // a later event of this batch for a closed connection finds nothing and is skipped.
            close_marked();
        }
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(post_mutex_);
            // Taken out under the lock and run without it, so posting threads are not held up by
            // the work.
            work.swap(posted_);
        }
        for (auto& w : work) w();
        close_marked();
        run_timers();
        continue_flood();
        close_marked();
    }
    // Finish what other threads are waiting for, then refuse further posts.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(post_mutex_);
        // Cleared in the same locked step that takes the last posts: a later caller sees false and
        // runs its work itself, so nobody waits for a loop that has ended.
        loop_running_ = false;
        work.swap(posted_);
    }
    for (auto& w : work) w();
    for (auto& [id, c] : connections_) mark_closed(*c, false);
    close_marked();
}

void InfoServer::accept_connections() {
    // At most 256 per event, so that the other sockets get their turn; the listener stays ready if
    // more are waiting.
    for (int i = 0; i < 256; ++i) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &size,
                         SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the listener would stay ready and spin the loop.
                // Rest it for a moment; the timers bring it back.
                epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, listen_fd_, nullptr);
                listener_paused_ = true;
                listener_resume_ =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            }
            return;
        }
        // Accepted and closed without an answer: left in the queue, it would keep the listener
        // ready.
        if (connections_.size() >= config_.max_connections) {
            ::close(fd);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        c->id = next_connection_id_++;
        c->fd = fd;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        c->peer_ip = text;
        c->last_input = c->last_refill = std::chrono::steady_clock::now();
        c->tokens = config_.request_burst;
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.u64 = c->id;
        if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &e) != 0) {
            ::close(fd);
            continue;
        }
        connections_.emplace(c->id, std::move(c));
    }
}

void InfoServer::answer_probes() {
    char buffer[64];
    for (int i = 0; i < 256; ++i) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        ssize_t n =
            recvfrom(udp_fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &size);
        if (n < 0) return;
        // Still read while probes are disabled, so that datagrams neither keep the socket ready
        // nor get answered later.
        if (!probes_enabled_) continue;
        auto tick = probe_tick(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (!tick) continue;
        auto reply = make_probe_answer(*tick);
        sendto(udp_fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&peer), size);
        ++stats_.probes_answered;
    }
}

void InfoServer::read_connection(Connection& c) {
    char buffer[16384];
    // Enough for four full reads of this buffer. What is left in the socket raises EPOLLIN again,
    // as epoll is level-triggered here.
    std::size_t budget = kReadBudget;
    std::string payload;
    while (budget > 0 && !c.closing) {
        ssize_t n = ::recv(c.fd, buffer, std::min(sizeof buffer, budget), 0);
        if (n == 0) {
            mark_closed(c, false);
            return;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            mark_closed(c, false);
            return;
        }
        budget -= static_cast<std::size_t>(n);
        c.last_input = std::chrono::steady_clock::now();
        // Read and forgotten: a close with unread input would reset the connection and
        // lose what is still on its way to the client.
        if (c.draining) continue;
        c.reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        // One read can bring several frames or only part of one; the loop takes out the complete
        // ones and waits for more input when the reader asks for it.
        for (;;) {
            FrameReader::Event event = c.reader.next(payload);
            if (event == FrameReader::Event::NeedMore) break;
            if (event != FrameReader::Event::Frame) {
                // A wrong start or end byte, or a hostile length: this peer does not
                // speak the protocol, and nothing it sends after can be trusted.
                mark_closed(c, true);
                return;
            }
            handle_frame(c, payload);
            // handle_frame() may have marked the connection; frames that follow in the reader are
            // then not handled.
            if (c.closing) return;
        }
    }
}

void InfoServer::write_connection(Connection& c) {
    while (c.out_offset < c.out.size()) {
        ssize_t n = ::send(c.fd, c.out.data() + c.out_offset, c.out.size() - c.out_offset,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            mark_closed(c, false);
            return;
        }
        c.out_offset += static_cast<std::size_t>(n);
    }
    c.out.clear();
    c.out_offset = 0;
    // The close that drop_connection() left pending comes here, once the last byte has been handed
    // to the kernel.
    if (c.draining) {
        mark_closed(c, false);
        return;
    }
    // A socket with room in its send buffer counts as writable, so leaving EPOLLOUT on with
    // nothing to send would wake the loop on every pass.
    if (c.want_write) {
        c.want_write = false;
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.u64 = c.id;
        epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, c.fd, &e);
    }
}

void InfoServer::send_frame(Connection& c, std::string_view frame) {
    if (c.closing) return;
    // Sends directly only when nothing is queued, as the frame would otherwise overtake earlier
    // ones. After a partial send the remainder is queued: of 500 bytes with 200 taken, 300 go to
    // `out`.
    if (c.out_offset == c.out.size()) {
        c.out.clear();
        c.out_offset = 0;
        ssize_t n = ::send(c.fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                mark_closed(c, false);
                return;
            }
            // A full socket buffer counts as nothing sent, so the whole frame is queued.
            n = 0;
        }
        if (static_cast<std::size_t>(n) == frame.size()) return;
        frame.remove_prefix(static_cast<std::size_t>(n));
    }
    // Drops the sent front once it is over half the buffer: of 1000 bytes, an offset of 600 is cut
    // away and 400 remain, while an offset of 400 stays for now. This avoids moving the unsent
    // bytes on each call.
    if (c.out_offset > 0 && c.out_offset * 2 > c.out.size()) {
        c.out.erase(0, c.out_offset);
        c.out_offset = 0;
    }
    c.out.append(frame);
    if (c.out.size() - c.out_offset > config_.max_pending_output) {
        mark_closed(c, true);  // a reader this slow would hold the whole stream in memory
        return;
    }
    if (!c.want_write) {
        c.want_write = true;
        epoll_event e{};
        e.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        e.data.u64 = c.id;
        epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, c.fd, &e);
    }
}

void InfoServer::send_text(Connection& c, const std::string& text) {
    send_frame(c, seal_frame(crypter_, text));
}

// `cid` repeats the number from the request's header, so that an answer can be paired with it;
// messages the server sends unasked use 0.
void InfoServer::answer(Connection& c, std::int32_t result, std::int32_t cid, std::int32_t sign) {
    send_text(c, MessageWriter(result, cid, sign).text());
}

void InfoServer::answer_message(Connection& c, std::int32_t result, std::int32_t cid,
                                std::int32_t sign, const std::string& text_message) {
    send_text(c, MessageWriter(result, cid, sign).add("Message", text_message).text());
}

// Marks and destroys nothing: callers up the stack still hold the reference, and loops over
// connections_ or the follower sets keep their iterators. The early return keeps an id from being
// queued or counted twice.
void InfoServer::mark_closed(Connection& c, bool misbehaved) {
    if (c.closing) return;
    c.closing = true;
    if (misbehaved) ++stats_.closed_for_misbehaviour;
    to_close_.push_back(c.id);
}

void InfoServer::close_marked() {
    for (std::uint64_t id : to_close_) {
        auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        Connection& c = *it->second;
        // Must come before the erase: it removes the id from followers_, searchers_ and the
        // account's state, which would otherwise still name a connection that is gone.
        log_out(c);
        if (!c.sid.empty()) sessions_.erase(c.sid);
        epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        connections_.erase(it);
    }
    to_close_.clear();
}

InfoServer::Connection* InfoServer::find_connection(std::uint64_t id) {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
}

std::int64_t InfoServer::now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string InfoServer::new_sid() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    for (;;) {
        std::string sid;
        for (int i = 0; i < 4; ++i) {
            // Each 32-bit word gives eight digits, lowest first: 0x1234ABCD becomes "dcba4321".
            // Four words make a 32-digit id, drawn again if it is already in use.
            std::uint32_t word = device();
            for (int k = 0; k < 8; ++k) sid += kDigits[(word >> (4 * k)) & 15];
        }
        if (!sessions_.contains(sid)) return sid;
    }
}

void InfoServer::handle_frame(Connection& c, std::string_view payload) {
    // Requests beyond the allowance are a flood: the connection is closed.
    auto now = std::chrono::steady_clock::now();
    // The allowance refills with time. At 5 requests per second, 0.4 left over and 0.1 s since the
    // last request make 0.9, which is under 1 and closes the connection. A quiet client saves up
    // to request_burst and no more.
    double seconds = std::chrono::duration<double>(now - c.last_refill).count();
    c.last_refill = now;
    c.tokens = std::min(config_.request_burst, c.tokens + seconds * config_.requests_per_second);
    if (c.tokens < 1) {
        mark_closed(c, true);
        return;
    }
    c.tokens -= 1;

    std::string text;
    if (!crypter_.decipher(payload, text)) {
        mark_closed(c, true);
        return;
    }
    CPPSotp2 message;
    if (!message.parse(text)) {
        mark_closed(c, true);
        return;
    }
    RequestHeader header = RequestHeader::read(text);
    switch (message.method()) {
        case SotpMethod::Open: {
            // An Open without an application name gets an error and an empty id; a session the
            // connection already has stays as it was.
            if (header.app.empty()) {
                send_text(c, MessageWriter::session_answer(method::kOpen, result::kServerError,
                                                           header.cid, ""));
                return;
            }
            // A connection holds one session at a time: a repeated Open ends the login and forgets
            // the old id before the new one is entered.
            log_out(c);
            if (!c.sid.empty()) sessions_.erase(c.sid);
            c.sid = new_sid();
            sessions_.emplace(c.sid, c.id);
            send_text(c,
                      MessageWriter::session_answer(method::kOpen, result::kOk, header.cid, c.sid));
            return;
        }
        case SotpMethod::Active: {
            const bool known = sessions_.contains(message.session_id());
            send_text(c, MessageWriter::session_answer(
                             method::kActive, known ? result::kOk : result::kSessionUnknown,
                             header.cid, known ? message.session_id() : ""));
            return;
        }
        case SotpMethod::Close: {
            // The login ends whatever id was sent; the session itself is forgotten only if the id
            // is this connection's.
            log_out(c);
            if (!c.sid.empty() && c.sid == message.session_id()) {
                sessions_.erase(c.sid);
                c.sid.clear();
            }
            send_text(c,
                      MessageWriter::session_answer(method::kClose, result::kOk, header.cid, ""));
            return;
        }
        case SotpMethod::Call:
            handle_call(c, message, header);
            return;
    }
}

void InfoServer::handle_call(Connection& c, const CPPSotp2& m, const RequestHeader& header) {
    const std::int32_t cid = header.cid;
    const std::int32_t sign = m.get_sign();
    const std::string sid = m.session_id();
    // A call names its session, or (after the server forgot it) carries the
    // session-less form with the application name; anything else has no session.
    if (sid.empty() ? !header.has_app : sid != c.sid) {
        answer(c, result::kSessionUnknown, cid, sign);
        return;
    }
    const std::string& api = header.api;
    if (api == op::kAccRegister.api) return on_login(c, m, cid);
    // Handlers below use *c.account without testing it, so they must stay after this check; login
    // is the one call dispatched before it.
    if (!c.account) {
        answer_message(c, result::kServerError, cid, sign, "请先登录");
        return;
    }
    if (api == op::kCityChange.api) return on_city_change(c, m, cid);
    if (api == op::kGetHistoryMsg.api || api == op::kSearchPageMsg.api) {
        const bool history = api == op::kGetHistoryMsg.api;
        const std::int32_t page = m.get_int("Page");
        const auto& lines = history ? c.city_lines : c.search_lines;
        const bool active = history ? c.follow_city != 0 : c.searching;
        const std::int32_t answer_sign = history ? sign::kHistoryPage : sign::kSearchPage;
        // Pages count from 1. With 61 lines page 3 starts at 60 and holds one row, while page 4
        // would start at 90 and is refused; an empty list has no page 1. The product is taken in
        // 64 bits, since a large page number times 30 would overflow 32.
        if (!active || page < 1 ||
            std::int64_t{page - 1} * kPageLines >= std::int64_t(lines.size())) {
            answer(c, result::kNotFound, cid, answer_sign);
            return;
        }
        send_rows(c, cid, history ? sign::kHistoryRow : sign::kSearchRow, lines, page);
        return;
    }
    if (api == op::kSearchMsg.api) {
        ReceivedSearch& received = received_searches_[accounts_.at(*c.account).account];
        received = {m.get_string("FromCity"), m.get_string("KeyWord1"), m.get_string("KeyWord2"),
                    m.get_int("MsgType"), received.count + 1};
        return on_search(c,
                         NoticeQuery::search(m.get_string("FromCity"), m.get_string("KeyWord1"),
                                             m.get_string("KeyWord2"), m.get_int("MsgType")),
                         cid, sign::kSearch);
    }
    if (api == op::kSuperSearch.api) {
        // Answered like SearchMsg, so the count reaches the window that shows results.
        return on_search(c,
                         NoticeQuery::search(m.get_string("FromCity"), m.get_string("KeyWord1"), "",
                                             m.get_int("MsgType")),
                         cid, sign::kSearch);
    }
    if (api == op::kGetMyMsg.api) {
        return on_search(c, NoticeQuery::mine(accounts_.at(*c.account).user_id), cid,
                         sign::kMyMessages);
    }
    if (api == op::kLogisticInfoSend.api) return on_publish(c, m, cid, sign::kPublish);
    if (api == op::kLogisticInfoReSend.api) return on_publish(c, m, cid, sign::kRepublish);
    if (api == op::kDeleteMyMsg.api) return on_change_state(c, m, cid, sign::kDelete, "已删除");
    if (api == op::kTradedMyMsg.api) return on_change_state(c, m, cid, sign::kTraded, "已成交");
    if (api == op::kGetInfoPhone.api) {
        // MsgID goes through find(), like the line numbers in send_rows(); calls that take a
        // GlobalID use find_global().
        const Notice* n = store_->find(m.get_int("MsgID"));
        send_text(c, MessageWriter(n ? result::kOk : result::kNotFound, cid, sign::kPhone)
                         .add("Phone", n ? n->contact : std::string())
                         .add("MsgID", m.get_int("MsgID"))
                         .text());
        return;
    }
    if (api == op::kGetUserInfo.api) return on_user_info(c, m, cid);
    if (api == op::kExtractMsg.api) {
        Notice* n = store_->find_global(m.get_int("GlobalID"));
        if (n) {
            ++n->views;
            store_->changed(*n);
        }
        send_text(c, MessageWriter(n ? result::kOk : result::kNotFound, cid, sign::kExtract)
                         .add("GlobalID", m.get_int("GlobalID"))
                         .add("Count", n ? n->views : 0)
                         .text());
        return;
    }
    answer_message(c, result::kServerError, cid, sign, "不支持的操作");
}

void InfoServer::send_rows(Connection& c, std::int32_t cid, std::int32_t sign,
                           const std::vector<std::int32_t>& lines, std::int32_t page) {
    // Page 2 covers indexes 30 to 59, and each row is written with its index in the whole list,
    // not in the page. A send can mark the connection closed, which ends the loop early.
    const std::size_t first = static_cast<std::size_t>(page - 1) * kPageLines;
    for (std::size_t i = first; i < lines.size() && i < first + kPageLines && !c.closing; ++i) {
        const Notice* n = store_->find(lines[i]);
        if (!n) continue;  // evicted from memory since the result was taken
        MessageWriter row(result::kOk, cid, sign);
        n->write(row, static_cast<std::int32_t>(i));
        send_text(c, row.text());
    }
}

// The order of the checks matters: a lock or a login elsewhere is disclosed only after the right
// password was given. Success ties account and connection together in both directions, through
// c.account and state.connection.
void InfoServer::on_login(Connection& c, const CPPSotp2& m, std::int32_t cid) {
    const std::string name = m.get_string("Account");
    if (name.empty()) {
        answer_message(c, result::kServerError, cid, sign::kLogin, "请输入用户名");
        return;
    }
    auto index = accounts_.find(name);
    if (!index) {
        answer(c, result::kWrongPassword, cid, sign::kLogin);
        return;
    }
    const Account& account = accounts_.at(*index);
    AccountState& state = account_states_[*index];
    const std::int64_t now = now_ms();
    const std::int64_t window = std::chrono::milliseconds(config_.login_failure_window).count();
    // Forgets failures older than the window, so the limit slides: with a window of 60 s and
    // failures at 0, 10 and 50 s, only the last two count at 65 s.
    std::erase_if(state.failures, [&](std::int64_t t) { return now - t > window; });
    // Checked before the password, so even the right one is refused until enough failures have
    // aged out. Attempts refused here add no failure and do not prolong the wait.
    if (static_cast<int>(state.failures.size()) >= config_.max_login_failures) {
        answer_message(c, result::kServerError, cid, sign::kLogin, "密码错误次数过多，请稍后再试");
        return;
    }
    if (!PasswordHash::verify(m.get_string("Password"), account.password_hash)) {
        state.failures.push_back(now);
        answer(c, result::kWrongPassword, cid, sign::kLogin);
        return;
    }
    state.failures.clear();
    // check_app_credentials() compares with this digest. It is stored before the lock and
    // second-login checks, and log_out() leaves it in place.
    state.password_digest = md5_hex_upper(m.get_string("Password"));
    if (account.locked) {
        answer(c, result::kLocked, cid, sign::kLogin);
        return;
    }
    if (state.connection != 0 && state.connection != c.id) {
        Connection* first = find_connection(state.connection);
        if (first && !first->closing) {
            if (account.refuse_second_login) {
                answer(c, result::kAlreadyLoggedIn, cid, sign::kLogin);
                return;
            }
            // The first client is told and then logged out; its connection and session id remain,
            // so it can log in again.
            answer(*first, result::kOk, 0, sign::kLoggedInElsewhere);
            log_out(*first);
        }
    }
    // A different account on this connection is logged out first, or its state would still name
    // the connection. The same account logging in again keeps its followed city and its search.
    if (c.account && *c.account != *index) log_out(c);
    c.account = *index;
    state.connection = c.id;
    c.client_key.clear();
    // Drawn afresh for each successful login: four words of eight padded capital digits, 32
    // characters. The buffer's ninth byte holds the terminating zero.
    std::random_device device;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08X", device());
        c.client_key += part;
    }

    MessageWriter w(result::kOk, cid, sign::kLogin);
    w.add("Account", account.account).add("UserID", account.user_id);
    for (std::string_view field : ServerAccounts::text_field_names()) {
        w.add(std::string(field), account.field(field));
    }
    w.add("SendInterval", account.send_interval)
        .add("MaxReSendList", account.max_resend)
        .add("ClientIP", c.peer_ip)
        .add("ClientKey", c.client_key);
    send_text(c, w.text());
}

void InfoServer::on_city_change(Connection& c, const CPPSotp2& m, std::int32_t cid) {
    std::int32_t city_id = m.get_int("CityID");
    if (city_id <= 0) city_id = cities_.get_city_id(city_part(m.get_string("City")));
    // The old city is left even if the new one turns out to be unknown; the client then follows
    // nothing.
    stop_following(c);
    if (city_id <= 0) {
        send_text(
            c, MessageWriter(result::kNotFound, cid, sign::kCityChange).add("MsgCount", 0).text());
        return;
    }
    c.follow_city = city_id;
    c.follow = NoticeQuery::city(city_id, m.get_int("Type"));
    // Fixes the list that history pages are cut from; later notices reach the client as live rows.
    // None can slip in between this and the registration below, as publishing runs on the same
    // thread.
    c.city_lines = store_->select(c.follow);
    followers_[city_id].insert(c.id);
    send_text(c, MessageWriter(result::kOk, cid, sign::kCityChange)
                     .add("MsgCount", static_cast<std::int32_t>(c.city_lines.size()))
                     .add("CityID", city_id)
                     .text());
    send_rows(c, cid, sign::kHistoryRow, c.city_lines, 1);
}

void InfoServer::on_search(Connection& c, NoticeQuery query, std::int32_t cid, std::int32_t sign) {
    stop_searching(c);
    c.search = std::move(query);
    c.search_lines = store_->select(c.search);
    c.searching = true;
    // Own notices are a list, not a followed search: no live rows for them.
    if (c.search.kind == NoticeQuery::Kind::Search) searchers_.insert(c.id);
    send_text(c, MessageWriter(result::kOk, cid, sign)
                     .add("MsgCount", static_cast<std::int32_t>(c.search_lines.size()))
                     .text());
    send_rows(c, cid, sign::kSearchRow, c.search_lines, 1);
}

void InfoServer::on_publish(Connection& c, const CPPSotp2& m, std::int32_t cid, std::int32_t sign) {
    const Account& account = accounts_.at(*c.account);
    AccountState& state = account_states_[*c.account];
    const std::string message = m.get_string("Msg");
    const std::string phone = m.get_string("Tel");
    const std::string send_to = m.get_string("SendToCity");
    const std::string start = m.get_string("StartCity");
    const std::int32_t type = m.get_int("Type");
    // Recorded before the checks, so received_publish() shows refused requests too. The checks
    // then run from the text to the account's limits, and the first that fails gives the answer;
    // the day's count and the pacing time move only when all have passed.
    ReceivedPublish& received = received_publishes_[account.account];
    received.type = type;
    received.send_to = send_to;
    received.start = start;
    received.message = message;
    received.phone = phone;
    ++(sign == sign::kPublish ? received.publications : received.republications);
    if (message.empty() || phone.empty() || send_to.empty() || start.empty()) {
        answer_message(c, result::kServerError, cid, sign, "信息内容不完整");
        return;
    }
    if (gbk_width(message) > kMaxMessageBytes || gbk_width(phone) > 200) {
        answer_message(c, result::kServerError, cid, sign, "信息内容过长");
        return;
    }
    if (type != notice_type::kCargo && type != notice_type::kTrucks &&
        type != notice_type::kLessThanTruckload) {
        answer_message(c, result::kServerError, cid, sign, "信息类型不正确");
        return;
    }
    std::int32_t city_id = m.get_int("CityID");
    if (city_id <= 0) city_id = cities_.get_city_id(city_part(send_to));
    if (city_id <= 0) {
        answer_message(c, result::kServerError, cid, sign, "发布城市不正确");
        return;
    }
    if (account.test_user) {
        answer(c, result::kTestUser, cid, sign);
        return;
    }
    const int today = local_day(unix_now());
    // The count belongs to one local day: the first request to get this far on a new day starts it
    // at zero. A daily_limit of 0 means no limit.
    if (state.day != today) {
        state.day = today;
        state.published_today = 0;
    }
    if (account.daily_limit > 0 && state.published_today >= account.daily_limit) {
        answer(c, result::kDailyLimit, cid, sign);
        return;
    }
    const std::int64_t now = now_ms();
    // Without an interval of its own an account gets 60 s: less the slack that is 59000 ms, so a
    // second publication after 58.9 s is refused and one after 59 s accepted.
    const std::int64_t interval_ms =
        std::int64_t{account.send_interval > 0 ? account.send_interval : 60} * 1000;
    // Re-publishing follows the client's own schedule; only first publications are paced.
    // A second of slack absorbs the difference between the two clocks.
    if (sign == sign::kPublish && state.has_published &&
        now - state.last_publish_ms < interval_ms - 1000) {
        answer(c, result::kTooFrequent, cid, sign);
        return;
    }
    // Re-publications are counted and timed here as well, so they use up the daily limit and delay
    // the next first publication.
    state.has_published = true;
    state.last_publish_ms = now;
    ++state.published_today;
    // The answer goes first, so the publisher sees it before its own live row.
    answer(c, result::kOk, cid, sign);
    publish(make_notice(&account, type, city_id, send_to, start, message, phone));
}

Notice InfoServer::make_notice(const Account* account, std::int32_t type, std::int32_t city_id,
                               const std::string& send_to_city, const std::string& start_city,
                               const std::string& message, const std::string& phone) {
    Notice n;
    n.type_id = type;
    n.city_id = city_id;
    n.from_city = start_city;
    n.from_code = std::string(cities_.get_area_code(city_part(start_city)));
    n.to_city = send_to_city;
    n.message = message;
    n.phone = phone;
    n.send_time = format_send_time(unix_now());
    // Without an account the notice names no publisher and gets no `ext`; on_change_state() lets
    // nobody change a notice whose user_id is 0.
    if (account) {
        n.user_id = account->user_id;
        std::string reference = account->field("CreateCity");
        if (reference.empty()) reference = account->field("City");
        Json::Value ext(Json::objectValue);
        ext["CreateCity"] = reference;
        ext["Mid"] = account->user_id;
        n.ext = compact_json(ext);
    }
    return n;
}

const Notice& InfoServer::publish(Notice notice) {
    const Notice& n = store_->add(std::move(notice));
    ++stats_.published;
    // Each text is sealed once, for the first receiver that matches, and the same bytes go to the
    // others; with no receiver nothing is enciphered. Live rows carry index 0.
    std::string live, search;
    if (auto it = followers_.find(n.city_id); it != followers_.end()) {
        for (std::uint64_t id : it->second) {
            Connection* c = find_connection(id);
            // followers_ is keyed by city alone, so the type the client asked for is checked here.
            // The loop can go on after a failed send because that only marks the connection and
            // leaves the set unchanged.
            if (!c || c->closing || !c->follow.matches(n)) continue;
            if (live.empty()) {
                MessageWriter w(result::kOk, 0, sign::kLiveNotice);
                n.write(w, 0);
                live = seal_frame(crypter_, w.text());
            }
            send_frame(*c, live);
            ++stats_.delivered;
            // The first test is needed because two empty optionals compare equal. A notice is not
            // listed for a connection that this very send marked closed.
            if (watched_account_ && c->account == watched_account_ && !c->closing)
                watched_live_.push_back(n.global_id);
        }
    }
    for (std::uint64_t id : searchers_) {
        Connection* c = find_connection(id);
        if (!c || c->closing || !c->search.matches(n)) continue;
        if (search.empty()) {
            MessageWriter w(result::kOk, 0, sign::kSearchLive);
            n.write(w, 0);
            search = seal_frame(crypter_, w.text());
        }
        send_frame(*c, search);
        ++stats_.delivered;
    }
    return n;
}

void InfoServer::on_change_state(Connection& c, const CPPSotp2& m, std::int32_t cid,
                                 std::int32_t sign, const char* state) {
    Notice* n = store_->find_global(m.get_int("GlobalID"));
    std::int32_t result = result::kOk;
    // Ownership is tested before the deleted state, so a stranger gets kNotOwnNotice for a deleted
    // notice too. Deletion is final: a deleted notice cannot be marked as traded, but a traded one
    // can be deleted.
    if (!n) {
        result = result::kNotFound;
    } else if (n->user_id == 0 || n->user_id != accounts_.at(*c.account).user_id) {
        result = result::kNotOwnNotice;  // only the publisher may change a notice
    } else if (n->state == "已删除") {
        result = result::kNotFound;
    } else {
        n->state = state;
        store_->changed(*n);
    }
    send_text(c, MessageWriter(result, cid, sign).add("GlobalID", m.get_int("GlobalID")).text());
}

void InfoServer::on_user_info(Connection& c, const CPPSotp2& m, std::int32_t cid) {
    const std::int32_t user_id = m.get_int("UserID");
    MessageWriter w(result::kOk, cid, sign::kUserInfo);
    w.add("UserID", user_id);
    static constexpr std::string_view kProfileFields[] = {
        "Rank",     "City", "CreditSite", "YellowPages", "Phone1",  "Phone2", "Mobile",
        "NetPhone", "Name", "RealName",   "Company",     "Address", "WebSite"};
    // Loaded accounts come first; an id in the generator's range gets a profile from the generator
    // instead. The range is half open: kFirstPublisherId + kPublisherCount is already outside.
    if (auto index = accounts_.find_user(user_id)) {
        const Account& a = accounts_.at(*index);
        for (std::string_view f : kProfileFields) w.add(std::string(f), a.field(f));
    } else if (user_id >= NoticeGenerator::kFirstPublisherId &&
               user_id < NoticeGenerator::kFirstPublisherId + NoticeGenerator::kPublisherCount) {
        NoticeGenerator::Profile p = NoticeGenerator::profile_for(user_id);
        w.add("Rank", p.rank)
            .add("City", p.city)
            .add("CreditSite", "")
            .add("YellowPages", "未开通");
        w.add("Phone1", p.phone1).add("Phone2", "").add("Mobile", p.mobile).add("NetPhone", "");
        w.add("Name", p.name).add("RealName", p.real_name).add("Company", p.company);
        w.add("Address", p.address).add("WebSite", "");
    } else {
        send_text(
            c,
            MessageWriter(result::kNotFound, cid, sign::kUserInfo).add("UserID", user_id).text());
        return;
    }
    send_text(c, w.text());
}

void InfoServer::stop_following(Connection& c) {
    if (c.follow_city == 0) return;
    if (auto it = followers_.find(c.follow_city); it != followers_.end()) {
        it->second.erase(c.id);
        // Keeps followers_ to cities that have a follower; `it` is no longer valid after this.
        if (it->second.empty()) followers_.erase(it);
    }
    c.follow_city = 0;
    c.city_lines.clear();
}

void InfoServer::stop_searching(Connection& c) {
    searchers_.erase(c.id);
    c.searching = false;
    c.search_lines.clear();
}

void InfoServer::log_out(Connection& c) {
    stop_following(c);
    stop_searching(c);
    if (!c.account) return;
    AccountState& state = account_states_[*c.account];
    // Another connection may already have taken over the account; its id then stands here and must
    // not be cleared by the late close of the old one.
    if (state.connection == c.id) state.connection = 0;
    c.account.reset();
}

// Returns null for an unknown account, for one that is not logged in and for one whose connection
// is about to close.
InfoServer::Connection* InfoServer::session_of(const std::string& account) {
    auto index = accounts_.find(account);
    if (!index) return nullptr;
    Connection* c = find_connection(account_states_[*index].connection);
    return (c && !c->closing) ? c : nullptr;
}

void InfoServer::run_timers() {
    auto now = std::chrono::steady_clock::now();
    if (config_.rate > 0) {
        // Fractions add up: at 2 notices a second a pass of 0.1 s owes 0.2, so about five passes
        // publish one. After a 10 s stall at rate 5 the debt is held at 5, not 50. For rates below
        // one the cap is 1, since a lower cap would let no notice out.
        double seconds = std::chrono::duration<double>(now - last_tick_).count();
        // After a stall, catch up by at most one second's worth.
        owed_notices_ =
            std::min(owed_notices_ + seconds * config_.rate, std::max(config_.rate, 1.0));
        const std::int64_t t = unix_now();
        while (owed_notices_ >= 1) {
            publish(generator_->next(t));
            owed_notices_ -= 1;
        }
    }
    last_tick_ = now;
    if (listener_paused_ && now >= listener_resume_) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = kListenToken;
        listener_paused_ = epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &e) != 0;
    }
    if (now - last_sweep_ >= std::chrono::seconds(1)) {
        last_sweep_ = now;
        for (auto& [id, c] : connections_) {
            // Idle means no input: what the server sends does not count, so a client that only
            // listens is dropped too.
            if (!c->closing && now - c->last_input > config_.idle_timeout) mark_closed(*c, false);
        }
    }
    if (now - last_flush_ >= config_.flush_interval) {
        // Set before the attempt, so a failing store is tried again after the interval and not on
        // every pass.
        last_flush_ = now;
        try {
            store_->flush();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kemo-devserver: cannot write notices: %s\n", e.what());
        }
    }
}

// Sends the reason, then ends the login but not the connection. Returns 1 when the account was
// logged in and 0 otherwise, as push_notice() and login_elsewhere() do.
int InfoServer::push_offline(const std::string& account, const std::string& reason) {
    int reached = 0;
    run_on_loop([&] {
        if (Connection* c = session_of(account)) {
            send_text(
                *c,
                MessageWriter(result::kOk, 0, sign::kServerLogout).add("Reason", reason).text());
            log_out(*c);
            reached = 1;
        }
    });
    return reached;
}

int InfoServer::push_notice(const std::string& account, const std::string& title,
                            const std::string& content) {
    int reached = 0;
    run_on_loop([&] {
        if (Connection* c = session_of(account)) {
            send_text(*c, MessageWriter(result::kOk, 0, sign::kServiceNotice)
                              .add("Title", title)
                              .add("Content", content)
                              .text());
            reached = 1;
        }
    });
    return reached;
}

int InfoServer::login_elsewhere(const std::string& account) {
    int reached = 0;
    run_on_loop([&] {
        if (Connection* c = session_of(account)) {
            answer(*c, result::kOk, 0, sign::kLoggedInElsewhere);
            log_out(*c);
            reached = 1;
        }
    });
    return reached;
}

void InfoServer::set_probes_enabled(bool enabled) {
    run_on_loop([&] {
        // Datagrams already waiting are still treated under the old setting. After stop() the
        // descriptor is -1 and there is nothing to read.
        if (udp_fd_ >= 0) answer_probes();
        probes_enabled_ = enabled;
    });
}

int InfoServer::drop_all_connections() {
    int dropped = 0;
    run_on_loop([&] {
        for (auto& [id, c] : connections_) {
            if (!c->closing) ++dropped;
            mark_closed(*c, false);
        }
        // Closes within the same work, so the sockets are closed when the call returns.
        close_marked();
    });
    return dropped;
}

std::optional<std::int32_t> InfoServer::publish_as(const std::string& account, std::int32_t type,
                                                   const std::string& send_to_city,
                                                   const std::string& start_city,
                                                   const std::string& message,
                                                   const std::string& phone) {
    std::optional<std::int32_t> global_id;
    run_on_loop([&] {
        // Null stands for a notice without a publisher, asked for by an empty account name; an
        // unknown name publishes nothing. The account limits of on_publish() are not applied on
        // this path.
        const Account* a = nullptr;
        if (!account.empty()) {
            auto index = accounts_.find(account);
            if (!index) return;
            a = &accounts_.at(*index);
        }
        std::int32_t city_id = cities_.get_city_id(city_part(send_to_city));
        if (city_id <= 0 || message.empty()) return;
        global_id =
            publish(make_notice(a, type, city_id, send_to_city,
                                start_city.empty() ? send_to_city : start_city, message, phone))
                .global_id;
    });
    return global_id;
}

std::optional<InfoServer::ReceivedSearch> InfoServer::received_search(const std::string& account) {
    std::optional<ReceivedSearch> out;
    run_on_loop([&] {
        auto it = received_searches_.find(account);
        if (it != received_searches_.end()) out = it->second;
    });
    return out;
}

InfoServer::AppCredentials InfoServer::check_app_credentials(const std::string& account,
                                                             const std::string& sid,
                                                             const std::string& client_key,
                                                             const std::string& password_digest) {
    AppCredentials out;
    run_on_loop([&] {
        auto index = accounts_.find(account);
        if (!index) return;
        out.known = true;
        out.user_id = accounts_.at(*index).user_id;
        const AccountState& state = account_states_[*index];
        // Without the test for emptiness an account that has not logged in yet, with an empty
        // digest, would match an empty argument. The digest must come in the form on_login()
        // stored: MD5 in capital hexadecimal.
        out.password_ok = !password_digest.empty() && password_digest == state.password_digest;
        Connection* c = state.connection != 0 ? find_connection(state.connection) : nullptr;
        if (c == nullptr || c->closing) return;
        out.logged_in = true;
        out.session_ok = !sid.empty() && sid == c->sid;
        out.key_ok = !client_key.empty() && client_key == c->client_key;
    });
    return out;
}

std::optional<InfoServer::ReceivedPublish> InfoServer::received_publish(
    const std::string& account) {
    std::optional<ReceivedPublish> out;
    run_on_loop([&] {
        auto it = received_publishes_.find(account);
        if (it != received_publishes_.end()) out = it->second;
    });
    return out;
}

int InfoServer::drop_connection(const std::string& account) {
    int dropped = 0;
    run_on_loop([&] {
        Connection* c = session_of(account);
        if (c == nullptr || c->draining) return;
        // With no more live rows queued the remaining output can run out. If nothing is unsent the
        // close comes now, otherwise write_connection() makes it later.
        stop_following(*c);
        stop_searching(*c);
        c->draining = true;
        if (c->out_offset == c->out.size()) mark_closed(*c, false);
        close_marked();
        dropped = 1;
    });
    return dropped;
}

bool InfoServer::flood(const std::string& city, std::uint64_t count) {
    return flood(std::vector<std::string>{city}, count, 0);
}

bool InfoServer::flood(const std::vector<std::string>& cities, std::uint64_t count,
                       double per_second) {
    if (cities.empty()) return false;
    // All names are checked before anything changes, so one unknown city leaves a running flood
    // untouched.
    for (const std::string& city : cities) {
        if (cities_.get_city_id(city) <= 0) return false;
    }
    run_on_loop([&] {
        flood_cities_ = cities;
        flood_turn_ = 0;
        flood_left_ = count;
        flood_rate_ = std::max(0.0, per_second);
        flood_done_ = 0;
        flood_start_ = std::chrono::steady_clock::now();
        continue_flood();
    });
    return true;
}

void InfoServer::continue_flood() {
    if (flood_left_ == 0) return;
    // A follower with this much unsent is behind: its draining (EPOLLOUT) wakes the loop
    // again, so the flood goes on at the pace the slowest follower reads.
    constexpr std::size_t kBacklog = 1024 * 1024;
    const auto behind = [&] {
        for (const std::string& city : flood_cities_) {
            auto it = followers_.find(cities_.get_city_id(city));
            if (it == followers_.end()) continue;
            for (std::uint64_t id : it->second) {
                const Connection* c = find_connection(id);
                if (c && !c->closing && c->out.size() - c->out_offset > kBacklog) return true;
            }
        }
        return false;
    };
    std::uint64_t now_allowed = flood_left_;
    if (flood_rate_ > 0) {
        const auto now = std::chrono::steady_clock::now();
        // At 100 a second, 0.25 s after the start 25 notices are due; with 20 done this pass may
        // publish 5.
        double due = flood_rate_ * std::chrono::duration<double>(now - flood_start_).count();
        if (due > double(flood_done_) + flood_rate_) {
            // Behind by more than a second (a slow follower): no burst to catch up.
            flood_start_ = now;
            flood_done_ = 0;
            // The clock starts afresh with one notice due, so the flood still moves on in this
            // pass.
            due = 1;
        }
        now_allowed = std::min<std::uint64_t>(
            now_allowed, due > double(flood_done_) ? std::uint64_t(due) - flood_done_ : 0);
    }
    const std::int64_t t = unix_now();
    // The backlog is tested before each notice, not once per pass, because an unpaced flood could
    // otherwise queue its whole count in one go. The cities take turns through flood_turn_.
    while (now_allowed > 0 && !behind()) {
        publish(generator_->next_for(flood_cities_[flood_turn_], t));
        flood_turn_ = (flood_turn_ + 1) % flood_cities_.size();
        --flood_left_;
        --now_allowed;
        ++flood_done_;
    }
}

bool InfoServer::watch_deliveries(const std::string& account) {
    auto index = accounts_.find(account);
    if (!index) return false;
    run_on_loop([&] {
        watched_account_ = *index;
        watched_live_.clear();
        // Remembered so that deliveries() can report what was published since: 120 here and 150
        // then give 30.
        published_at_watch_ = stats_.published;
    });
    return true;
}

InfoServer::Deliveries InfoServer::deliveries() {
    Deliveries out;
    run_on_loop([&] {
        if (!watched_account_) return;
        out.account = accounts_.at(*watched_account_).account;
        out.live = watched_live_;
        out.published = stats_.published - published_at_watch_;
    });
    return out;
}

InfoServerStats InfoServer::stats() {
    InfoServerStats s;
    // Gathered in one piece of work on the loop, so that all figures belong to the same moment.
    run_on_loop([&] {
        s = stats_;
        s.connections = connections_.size();
        s.sessions = sessions_.size();
        s.logged_in = static_cast<std::size_t>(
            std::count_if(connections_.begin(), connections_.end(),
                          [](const auto& entry) { return entry.second->account.has_value(); }));
        s.notices = store_->size();
        s.flood_left = flood_left_;
    });
    return s;
}

}  // namespace kemo
