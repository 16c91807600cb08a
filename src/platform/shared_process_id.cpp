#include "platform/shared_process_id.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/private_ipc.h"
#include "platform/user_folders.h"

namespace kemo {
namespace {

// POSIX names start with one slash and hold no other.
std::string posix_name(const std::string& name) { return "/" + name; }

}  // namespace

std::string client_shared_memory_name() { return client_shared_memory_name(runtime_folder()); }

std::string client_shared_memory_name(const std::filesystem::path& runtime) {
    // FNV-1a: the same in every build, so an updater of another build finds the client.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : runtime.string()) {
        hash ^= c;
        hash *= 16777619u;
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", hash);
    return "KEMOCLIENT_PROCESSHANDLE_361920." + std::to_string(::getuid()) + "." + suffix;
}

std::uint32_t SharedProcessId::read(const std::string& name) {
    // Only a memory of exactly kSize bytes is mapped: reading past a shorter one's end
    // would end the process.
    const PrivateMemory memory = open_private_memory(posix_name(name), O_RDONLY, kSize);
    if (memory.state != IpcState::Ours) return 0;
    std::uint32_t pid = 0;
    void* view = ::mmap(nullptr, kSize, PROT_READ, MAP_SHARED, memory.fd, 0);
    if (view != MAP_FAILED) {
        std::memcpy(&pid, view, sizeof pid);
        ::munmap(view, kSize);
    }
    ::close(memory.fd);
    return pid;
}

SharedProcessId::Outcome SharedProcessId::publish(const std::string& name, std::uint32_t pid) {
    const PrivateMemory memory = create_private_memory(posix_name(name), kSize);
    if (memory.state == IpcState::Foreign) return Outcome::Foreign;
    if (memory.state != IpcState::Ours) return Outcome::Failed;
    fd_ = memory.fd;
    mapping_ = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        return Outcome::Failed;
    }
    unsigned char bytes[kSize] = {};
    std::memcpy(bytes, &pid, sizeof pid);
    std::memcpy(mapping_, bytes, kSize);
    return Outcome::Published;
}

SharedProcessId::~SharedProcessId() {
    if (mapping_ != nullptr) ::munmap(mapping_, kSize);
    if (fd_ >= 0) ::close(fd_);
}

void SharedProcessId::remove(const std::string& name) { ::shm_unlink(posix_name(name).c_str()); }

}  // namespace kemo
