#pragma once
// The telephone assistant, a separate program that dials numbers on a telephone attached
// to the computer. While it runs it keeps a small named shared memory and a named
// semaphore, both carrying the user id in their names (as the client's own process-id
// memory does, so that two users of one computer never meet): the client writes the
// number to dial, zero-terminated, at the start of the memory and posts the semaphore.
//
//   memory    "/KEMOPHONE_PROCESSHANDLE_361920.<uid>"        (kMemorySize bytes)
//   semaphore "/KEMOPHONE_PROCESSHANDLE_EVENT_361920.<uid>"
//
// Its program is "KemoPhone" in the client's data folder or, when not there, in the
// folder the registry's "Software\KemoPhone" key names with its value "Path".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

class UserRegistry;

class PhoneAssistant {
  public:
    static constexpr std::size_t kMemorySize = 256;
    static constexpr const char* kProgramName = "KemoPhone";

    // `user_id` names the user's memory and semaphore.
    explicit PhoneAssistant(std::string user_id);

    const std::string& memory_name() const { return memory_name_; }
    const std::string& event_name() const { return event_name_; }

    // Whether the assistant runs: its memory can be opened for writing.
    bool running() const;

    // The assistant's program: `data_folder`/KemoPhone when it exists, else KemoPhone in
    // the registry's folder when it exists there; nothing when neither does.
    static std::optional<std::filesystem::path> find_program(
        const std::filesystem::path& data_folder, const UserRegistry& registry);

    // Hands `digits` to the running assistant: writes them, zero-terminated, to the start
    // of its memory and posts its semaphore. False when it does not run or the number
    // does not fit.
    bool dial(std::string_view digits) const;

    // The assistant's side, for stand-ins and tests: creates the memory and semaphore,
    // and removes them.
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
