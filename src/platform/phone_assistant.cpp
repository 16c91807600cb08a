/*
 * Passes telephone numbers between two processes through a named shared memory and a named
 * semaphore. The object holds only the two names; each call opens what it needs and releases it
 * again, so nothing stays open between calls. The client's side writes a number and then posts;
 * the assistant's side creates both objects, takes a wake-up, reads the number and finally removes
 * the names.
 */
#include "platform/phone_assistant.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/private_ipc.h"
#include "platform/user_registry.h"

namespace kemo {
namespace {

// The assistant's memory mapped for writing; nullptr when it is missing or not ours.
void* map_memory(const std::string& name) {
    const PrivateMemory memory = open_private_memory(name, O_RDWR, PhoneAssistant::kMemorySize);
    if (memory.state != IpcState::Ours) return nullptr;
    // The mapping outlives the descriptor, which is closed either way. The caller must unmap
    // kMemorySize bytes.
    void* p = ::mmap(nullptr, PhoneAssistant::kMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED,
                     memory.fd, 0);
    ::close(memory.fd);
    return p == MAP_FAILED ? nullptr : p;
}

bool is_program(const std::filesystem::path& path) {
    std::error_code ec;
    // The file type is tested as well because a folder can also pass the execute check.
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

PhoneAssistant::PhoneAssistant() : PhoneAssistant(std::to_string(::getuid())) {}

PhoneAssistant::PhoneAssistant(std::string user_key)
    : memory_name_("/KEMOPHONE_PROCESSHANDLE_361920." + user_key),
      event_name_("/KEMOPHONE_PROCESSHANDLE_EVENT_361920." + user_key) {}

// Looks at the memory alone; dial() needs the semaphore too and may still fail when this returns
// true.
bool PhoneAssistant::running() const {
    void* p = map_memory(memory_name_);
    if (p == nullptr) return false;
    ::munmap(p, kMemorySize);
    return true;
}

std::optional<std::filesystem::path> PhoneAssistant::find_program(
    const std::filesystem::path& data_folder, const UserRegistry& registry) {
    const std::filesystem::path own = data_folder / kProgramName;
    if (is_program(own)) return own;
    // An empty value is skipped, as it would make the program name relative to the current folder.
    if (auto folder = registry.value("Software\\KemoPhone", "Path"); folder && !folder->empty()) {
        const std::filesystem::path installed = std::filesystem::path(*folder) / kProgramName;
        if (is_program(installed)) return installed;
    }
    return std::nullopt;
}

std::vector<std::string> PhoneAssistant::arguments(std::int64_t account_id) {
    return {"--account-id=" + std::to_string(account_id)};
}

bool PhoneAssistant::dial(std::string_view digits) const {
    // The terminating zero needs a byte of its own: 255 digits fit, 256 are refused.
    if (digits.size() + 1 > kMemorySize) return false;
    // The event first: a number is written only where our own assistant will read it.
    const PrivateSemaphore event = open_private_semaphore(event_name_);
    if (event.state != IpcState::Ours) return false;
    auto* p = static_cast<char*>(map_memory(memory_name_));
    bool posted = false;
    // No early return when the mapping fails, since the semaphore opened above must still be
    // closed.
    if (p != nullptr) {
        std::memcpy(p, digits.data(), digits.size());
        p[digits.size()] = '\0';
        ::munmap(p, kMemorySize);
        // Posted only after the number and its zero are written, so that a woken reader finds it
        // complete. A number not yet read is overwritten by the next.
        posted = ::sem_post(event.handle) == 0;
    }
    ::sem_close(event.handle);
    return posted;
}

bool PhoneAssistant::create() const {
    const PrivateMemory memory = create_private_memory(memory_name_, kMemorySize);
    if (memory.state != IpcState::Ours) return false;
    void* p = ::mmap(nullptr, kMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, memory.fd, 0);
    ::close(memory.fd);
    if (p == MAP_FAILED) return false;
    // Zeroed so that read_number() gives an empty string until the first number arrives.
    std::memset(p, 0, kMemorySize);
    ::munmap(p, kMemorySize);
    const PrivateSemaphore event = create_private_semaphore(event_name_);
    if (event.state != IpcState::Ours) return false;
    ::sem_close(event.handle);
    return true;
}

// Removes the names only; a process that still has the objects open keeps using them until it lets
// go.
void PhoneAssistant::remove() const {
    ::shm_unlink(memory_name_.c_str());
    ::sem_unlink(event_name_.c_str());
}

std::string PhoneAssistant::read_number() const {
    auto* p = static_cast<const char*>(map_memory(memory_name_));
    if (p == nullptr) return {};
    // The length is bounded because another process writes this memory: without a zero, exactly
    // kMemorySize bytes are taken. Reading clears nothing, so a second call returns the same
    // number.
    std::string number(p, ::strnlen(p, kMemorySize));
    ::munmap(const_cast<char*>(p), kMemorySize);
    return number;
}

bool PhoneAssistant::take_wakeup() const {
    const PrivateSemaphore event = open_private_semaphore(event_name_);
    if (event.state != IpcState::Ours) return false;
    // Each successful dial() adds one wake-up and this takes one. After two quick dials two
    // wake-ups are there, but the memory holds only the later number.
    const bool taken = ::sem_trywait(event.handle) == 0;
    ::sem_close(event.handle);
    return taken;
}

}  // namespace kemo
