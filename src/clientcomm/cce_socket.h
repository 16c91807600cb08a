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

namespace kemo {

enum class ConnectionState { Idle, Closing, SocketReady, Connected };

class CCESocket {
public:
    struct Callbacks {
        // A deciphered message text (wire bytes), in arrival order.
        std::function<void(std::string)> on_text;
        // The connection ended without the owner closing it: a read error, the peer
        // closing, an undecipherable payload or a hostile frame length.
        std::function<void()> on_lost;
    };

    CCESocket(const CCrypter& crypter, Callbacks callbacks);
    ~CCESocket();
    CCESocket(const CCESocket&) = delete;
    CCESocket& operator=(const CCESocket&) = delete;

    // Creates a fresh stream socket (closing any previous one first, without a
    // reconnection): Idle -> SocketReady.
    bool open_socket();
    // Connects to a dotted address or host name; on success the state becomes Connected
    // and the receive thread starts. `wake_fd` becomes readable when the caller must
    // give up early.
    bool connect_to(const std::string& host, std::uint16_t port,
                    std::chrono::milliseconds timeout, int wake_fd);
    // Writes one whole frame; never interleaves with other senders. False when not
    // connected or on a write error.
    bool send_message(std::string_view message);
    // Closes the connection on the owner's behalf: no on_lost follows. Joins the
    // receive thread. Must not be called from the receive thread.
    void close();

    ConnectionState state() const { return state_.load(); }

private:
    void receive_loop(int fd);

    const CCrypter& crypter_;
    Callbacks callbacks_;
    std::mutex close_mutex_;  // serialises open/close
    std::mutex send_mutex_;   // keeps frames whole
    std::atomic<ConnectionState> state_{ConnectionState::Idle};
    std::atomic<int> fd_{-1};
    std::thread receiver_;
};

}  // namespace kemo
