#include "platform/phone_assistant.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/user_registry.h"

namespace kemo {
namespace {

// Maps the memory for writing; nullptr when it does not exist.
void* map_memory(const std::string& name, int extra_flags = 0) {
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC | extra_flags, 0600);
    if (fd < 0) return nullptr;
    if ((extra_flags & O_CREAT) != 0 && ::ftruncate(fd, PhoneAssistant::kMemorySize) != 0) {
        ::close(fd);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < off_t(PhoneAssistant::kMemorySize)) {
        ::close(fd);
        return nullptr;
    }
    void* p =
        ::mmap(nullptr, PhoneAssistant::kMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : p;
}

bool is_program(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

PhoneAssistant::PhoneAssistant(std::string user_id)
    : memory_name_("/KEMOPHONE_PROCESSHANDLE_361920." + user_id),
      event_name_("/KEMOPHONE_PROCESSHANDLE_EVENT_361920." + user_id) {}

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
    if (auto folder = registry.value("Software\\KemoPhone", "Path"); folder && !folder->empty()) {
        const std::filesystem::path installed = std::filesystem::path(*folder) / kProgramName;
        if (is_program(installed)) return installed;
    }
    return std::nullopt;
}

bool PhoneAssistant::dial(std::string_view digits) const {
    if (digits.size() + 1 > kMemorySize) return false;
    auto* p = static_cast<char*>(map_memory(memory_name_));
    if (p == nullptr) return false;
    std::memcpy(p, digits.data(), digits.size());
    p[digits.size()] = '\0';
    ::munmap(p, kMemorySize);
    sem_t* event = ::sem_open(event_name_.c_str(), 0);
    if (event == SEM_FAILED) return false;
    const bool posted = ::sem_post(event) == 0;
    ::sem_close(event);
    return posted;
}

bool PhoneAssistant::create() const {
    void* p = map_memory(memory_name_, O_CREAT);
    if (p == nullptr) return false;
    std::memset(p, 0, kMemorySize);
    ::munmap(p, kMemorySize);
    sem_t* event = ::sem_open(event_name_.c_str(), O_CREAT, 0600, 0);
    if (event == SEM_FAILED) return false;
    ::sem_close(event);
    return true;
}

void PhoneAssistant::remove() const {
    ::shm_unlink(memory_name_.c_str());
    ::sem_unlink(event_name_.c_str());
}

std::string PhoneAssistant::read_number() const {
    auto* p = static_cast<const char*>(map_memory(memory_name_));
    if (p == nullptr) return {};
    std::string number(p, ::strnlen(p, kMemorySize));
    ::munmap(const_cast<char*>(p), kMemorySize);
    return number;
}

bool PhoneAssistant::take_wakeup() const {
    sem_t* event = ::sem_open(event_name_.c_str(), 0);
    if (event == SEM_FAILED) return false;
    const bool taken = ::sem_trywait(event) == 0;
    ::sem_close(event);
    return taken;
}

}  // namespace kemo
