#pragma once
// The client's process id in a small named shared memory, so that the updater (and a
// second client asked to replace this one) can find the running client.
// Layout, 10 bytes: process id (u32), 0 (u32), 0 (u16); native byte order.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kemo {

// The name the client publishes its id under: per user, and per runtime folder (the
// folder of the single-instance lock), since POSIX shared memory is one namespace for the
// whole machine. A client and its updater agree on it; so do the clients of one session.
std::string client_shared_memory_name();
// The same for the runtime folder `runtime`.
std::string client_shared_memory_name(const std::filesystem::path& runtime);

class SharedProcessId {
  public:
    static constexpr std::size_t kSize = 10;

    // The process id stored under `name`, or 0 when there is no such memory or it is not
    // this user's own (private_ipc.h).
    static std::uint32_t read(const std::string& name);

    // Creates (or takes over this user's own) memory under `name` and writes `pid`; the
    // mapping stays open as long as the object lives. Foreign: another user's object holds
    // the name; it is left alone and nothing is published. Failed: the system refused.
    enum class Outcome { Published, Foreign, Failed };
    Outcome publish(const std::string& name, std::uint32_t pid);
    ~SharedProcessId();

    // Removes the name (tests; a client leaves it for the updater).
    static void remove(const std::string& name);

  private:
    void* mapping_ = nullptr;
    int fd_ = -1;
};

}  // namespace kemo
