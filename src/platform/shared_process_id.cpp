#include "platform/shared_process_id.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/user_folders.h"

namespace kemo {
namespace {

// POSIX names start with one slash and hold no other.
std::string posix_name(const std::string& name) { return "/" + name; }

}  // namespace

std::string client_shared_memory_name() {
    // FNV-1a: the same in every build, so an updater of another build finds the client.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : runtime_folder().string()) {
        hash ^= c;
        hash *= 16777619u;
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", hash);
    return "KEMOCLIENT_PROCESSHANDLE_361920." + std::to_string(::getuid()) + "." + suffix;
}

std::uint32_t SharedProcessId::read(const std::string& name) {
    const int fd = ::shm_open(posix_name(name).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return 0;
    std::uint32_t pid = 0;
    void* view = ::mmap(nullptr, kSize, PROT_READ, MAP_SHARED, fd, 0);
    if (view != MAP_FAILED) {
        std::memcpy(&pid, view, sizeof pid);
        ::munmap(view, kSize);
    }
    ::close(fd);
    return pid;
}

bool SharedProcessId::publish(const std::string& name, std::uint32_t pid) {
    fd_ = ::shm_open(posix_name(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0 || ::ftruncate(fd_, kSize) != 0) return false;
    mapping_ = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        return false;
    }
    unsigned char bytes[kSize] = {};
    std::memcpy(bytes, &pid, sizeof pid);
    std::memcpy(mapping_, bytes, kSize);
    return true;
}

SharedProcessId::~SharedProcessId() {
    if (mapping_ != nullptr) ::munmap(mapping_, kSize);
    if (fd_ >= 0) ::close(fd_);
}

void SharedProcessId::remove(const std::string& name) { ::shm_unlink(posix_name(name).c_str()); }

}  // namespace kemo
