#pragma once
// The TCP connection to the information server: connecting, sending whole frames,
// and a receive thread that deciphers incoming frames into message texts.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "crypter.h"
#include "net_address.h"

namespace kemo {

enum class ConnectionState { Idle, Closing, SocketReady, Connected };

class CCESocket {
  public:
    // Every connection gets a number of its own (1, 2, ...), so that what arrives from
    // an old connection is never mistaken for the new one's.
    using ConnectionId = std::uint64_t;

    struct Callbacks {
        // A deciphered message text (wire bytes) of `connection`, in arrival order. The
        // owner takes the text and may leave other storage in `text` for the next one to
        // reuse. It may wait while the owner cannot take more; nothing is read from the
        // socket meanwhile. More texts may follow at once: the owner may put off acting
        // on it until on_idle.
        std::function<void(ConnectionId connection, std::string& text)> on_text;
        // Every text received so far was passed to on_text; the receive thread now waits
        // for the socket, or ends.
        std::function<void(ConnectionId connection)> on_idle;
        // `connection` ended without the owner closing it: a read error, the peer
        // closing, an undecipherable payload, a hostile frame length, or a peer that
        // stopped acknowledging what was sent for longer than the user timeout.
        std::function<void(ConnectionId connection)> on_lost;
        // The owner is closing `connection`: a receive thread still inside on_text (waiting
        // for room in a full queue) must return without waiting any longer.
        std::function<void(ConnectionId connection)> on_closing;
    };

    struct SendResult {
        bool sent = false;
        ConnectionId connection = 0;  // the connection written to (or tried)
    };

    // `user_timeout`: how long sent data may stay unacknowledged before the kernel gives
    // the connection up (TCP_USER_TIMEOUT); 0 keeps the system's default.
    CCESocket(const CCrypter& crypter, Callbacks callbacks, HostResolver resolver = {},
              std::chrono::milliseconds user_timeout = std::chrono::milliseconds(0));
    ~CCESocket();
    CCESocket(const CCESocket&) = delete;
    CCESocket& operator=(const CCESocket&) = delete;

    // Creates a fresh stream socket (closing any previous one first, without a
    // reconnection): Idle -> SocketReady.
    bool open_socket();
    // Connects to a dotted address or host name; on success the state becomes Connected,
    // the connection gets its new id and the receive thread starts. `wake_fd` becomes
    // readable, and `cancelled` turns true, when the caller must give up early.
    bool connect_to(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                    int wake_fd, const CancelCheck& cancelled = {});
    // Writes one whole frame; never interleaves with other senders. Not sent when not
    // connected or on a write error.
    SendResult send_message(std::string_view message);
    // Closes the connection on the owner's behalf: no on_lost follows. Joins the
    // receive thread. Must not be called from the receive thread.
    void close();

    ConnectionState state() const { return state_.load(); }
    // The id of the newest connection (0 before the first).
    ConnectionId connection_id() const { return connection_id_.load(); }

  private:
    void receive_loop(int fd, ConnectionId connection);

    const CCrypter& crypter_;
    Callbacks callbacks_;
    const HostResolver resolver_;
    const std::chrono::milliseconds user_timeout_;
    std::atomic<ConnectionId> connection_id_{0};
    std::mutex close_mutex_;  // serialises open/close
    std::mutex send_mutex_;   // keeps frames whole
    std::atomic<ConnectionState> state_{ConnectionState::Idle};
    std::atomic<int> fd_{-1};
    std::thread receiver_;
};

}  // namespace kemo
