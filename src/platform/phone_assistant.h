#pragma once
// The telephone assistant, a separate program that dials numbers on a telephone attached
// to the computer (docs/phone-assistant.md is its contract). While it runs it keeps a small
// named shared memory and a named semaphore, both named after the operating-system user
// (the assistant knows it; it cannot know the exchange account): the client writes the
// number to dial, zero-terminated, at the start of the memory and posts the semaphore.
//
//   memory    "/KEMOPHONE_PROCESSHANDLE_361920.<uid>"        (kMemorySize bytes)
//   semaphore "/KEMOPHONE_PROCESSHANDLE_EVENT_361920.<uid>"
//
// Either is used only when it is this user's own, closed to others and of its size
// (private_ipc.h): another account could otherwise read every number, or keep the real
// assistant from starting by holding the names.
//
// Its program is "KemoPhone" in the client's data folder or, when not there, in the
// folder the registry's "Software\KemoPhone" key names with its value "Path"; it is
// started with the logged-in account's id as "--account-id=<id>".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

class UserRegistry;

class PhoneAssistant {
  public:
    static constexpr std::size_t kMemorySize = 256;
    static constexpr const char* kProgramName = "KemoPhone";

    // The assistant of this operating-system user (getuid).
    PhoneAssistant();
    // The names carry `user_key` instead of the user id (tests keep theirs apart).
    explicit PhoneAssistant(std::string user_key);

    const std::string& memory_name() const { return memory_name_; }
    const std::string& event_name() const { return event_name_; }

    // Whether the assistant runs: its memory, our own, can be opened for writing.
    bool running() const;

    // The assistant's program: `data_folder`/KemoPhone when it exists, else KemoPhone in
    // the registry's folder when it exists there; nothing when neither does.
    static std::optional<std::filesystem::path> find_program(
        const std::filesystem::path& data_folder, const UserRegistry& registry);

    // The program's arguments: the exchange account it dials for.
    static std::vector<std::string> arguments(std::int64_t account_id);

    // Hands `digits` to the running assistant: writes them, zero-terminated, to the start
    // of its memory and posts its semaphore. False when it does not run or the number
    // does not fit, or when its memory or semaphore is not this user's own.
    bool dial(std::string_view digits) const;

    // The assistant's side, for stand-ins and tests: creates the memory and semaphore
    // (false when another user's objects hold the names), and removes them.
    bool create() const;
    void remove() const;
    // The number written last, as the assistant reads it; empty when there is none.
    std::string read_number() const;
    // Takes one wake-up from the semaphore without waiting; false when there is none.
    bool take_wakeup() const;

  private:
    std::string memory_name_;
    std::string event_name_;
};

}  // namespace kemo
