#include "cce_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "net_address.h"
#include "sotp_frame.h"
#include "thread_start.h"

namespace kemo {

CCESocket::CCESocket(const CCrypter& crypter, Callbacks callbacks, HostResolver resolver,
                     std::chrono::milliseconds user_timeout)
    : crypter_(crypter),
      callbacks_(std::move(callbacks)),
      resolver_(resolver ? std::move(resolver) : system_resolver()),
      user_timeout_(user_timeout) {}

CCESocket::~CCESocket() { close(); }

bool CCESocket::open_socket() {
    close();
    std::lock_guard lock(close_mutex_);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    linger off{0, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (user_timeout_.count() > 0) {
        // A peer that silently vanished (network switch, lost firewall state, sleep)
        // is given up after this instead of the kernel's quarter of an hour.
        unsigned int ms = static_cast<unsigned int>(user_timeout_.count());
        setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, sizeof ms);
    }
    fd_ = fd;
    state_ = ConnectionState::SocketReady;
    return true;
}

bool CCESocket::connect_to(const std::string& host, std::uint16_t port,
                           std::chrono::milliseconds timeout, int wake_fd,
                           const CancelCheck& cancelled) {
    std::unique_lock lock(close_mutex_);
    int fd = fd_.load();
    if (fd < 0 || state_ != ConnectionState::SocketReady) return false;
    auto address = resolver_(host, cancelled);
    if (!address) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(*address);
    target.sin_port = htons(port);

    // Connect without blocking so that a stop can interrupt a slow attempt.
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
    if (rc != 0 && errno != EINPROGRESS) {
        // A refused attempt leaves the socket unusable: make a fresh one for the next.
        lock.unlock();
        open_socket();
        return false;
    }
    if (rc != 0) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
        int ready = poll(fds, wake_fd >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
        int error = 0;
        socklen_t size = sizeof error;
        if (ready <= 0 || (wake_fd >= 0 && (fds[1].revents & POLLIN)) ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            lock.unlock();
            open_socket();
            return false;
        }
    }
    fcntl(fd, F_SETFL, flags);
    const ConnectionId connection = connection_id_.fetch_add(1) + 1;
    {
        std::lock_guard send_lock(send_mutex_);
        state_ = ConnectionState::Connected;
    }
    try {
        receiver_ = std::thread([this, fd, connection] {
            name_this_thread("kemo-receive");
            receive_loop(fd, connection);
        });
    } catch (const std::system_error&) {
        // Without a receive thread the connection is of no use: start over.
        lock.unlock();
        open_socket();
        return false;
    }
    return true;
}

CCESocket::SendResult CCESocket::send_message(std::string_view message) {
    std::lock_guard lock(send_mutex_);
    SendResult result{false, connection_id_.load()};
    if (state_ != ConnectionState::Connected) return result;
    const std::string frame = seal_frame(crypter_, message);
    int fd = fd_.load();
    std::size_t sent = 0;
    while (sent < frame.size()) {
        ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return result;
        sent += static_cast<std::size_t>(n);
    }
    result.sent = true;
    return result;
}

void CCESocket::close() {
    std::lock_guard lock(close_mutex_);
    int fd = fd_.load();
    if (fd < 0) return;
    state_ = ConnectionState::Closing;  // the ending receive thread must not report a loss
    ::shutdown(fd, SHUT_RDWR);          // wakes a receive thread blocked in recv()
    if (receiver_.joinable()) {
        if (callbacks_.on_closing) callbacks_.on_closing(connection_id_.load());
        receiver_.join();
    }
    {
        std::lock_guard send_lock(send_mutex_);
        ::close(fd);
        fd_ = -1;
    }
    state_ = ConnectionState::Idle;
}

void CCESocket::receive_loop(int fd, ConnectionId connection) {
    // One read takes whatever the kernel holds, up to a hundred notices, straight into
    // the frame reader; payloads are deciphered from there into storage the queue hands
    // back, so a notice costs no allocation and no copy of its own.
    constexpr std::size_t kReadSize = 64 * 1024;
    FrameReader reader;
    std::string_view payload;
    std::string text;
    bool broken = false;
    bool handed = false;  // texts passed on since the last on_idle
    const auto idle = [&] {
        if (handed && callbacks_.on_idle) callbacks_.on_idle(connection);
        handed = false;
    };
    while (!broken) {
        const std::span<char> room = reader.prepare(kReadSize);
        ssize_t n = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Nothing more to read for now: what was held back goes on before waiting.
            idle();
            n = ::recv(fd, room.data(), room.size(), 0);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reader.commit(static_cast<std::size_t>(n));
        for (;;) {
            FrameReader::Event event = reader.next(payload);
            if (event == FrameReader::Event::NeedMore) break;
            if (event == FrameReader::Event::Oversized) {
                broken = true;
                break;
            }
            if (event != FrameReader::Event::Frame) continue;  // skipped or dropped
            if (!crypter_.decipher(payload, text)) {
                broken = true;
                break;
            }
            callbacks_.on_text(connection, text);
            handed = true;
        }
    }
    idle();
    ConnectionState state = state_.load();
    if (state == ConnectionState::SocketReady || state == ConnectionState::Connected) {
        state_ = ConnectionState::Closing;
        callbacks_.on_lost(connection);
    }
}

}  // namespace kemo
