#include "platform/private_ipc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kemo {
namespace {

constexpr mode_t kPrivateMode = 0600;

// Empty when `st` is a plain file of the effective user, closed to group and others and
// `size` bytes long; otherwise what is wrong with it.
std::string fault_of(const struct stat& st, std::size_t size) {
    if (!S_ISREG(st.st_mode)) return "not a plain object";
    if (st.st_uid != ::geteuid()) return "owned by user " + std::to_string(st.st_uid);
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        return std::string("open to other users (mode ") + mode + ")";
    }
    if (st.st_size != off_t(size)) {
        return "of " + std::to_string(st.st_size) + " bytes instead of " + std::to_string(size);
    }
    return {};
}

PrivateMemory foreign_memory(std::string why) {
    return PrivateMemory{IpcState::Foreign, -1, std::move(why)};
}

PrivateMemory failed_memory(const char* what, int error) {
    return PrivateMemory{IpcState::Failed, -1, std::string(what) + ": " + std::strerror(error)};
}

// O_NONBLOCK: a FIFO put under the name must not hold the opener up; O_NOFOLLOW: nor may
// a link lead elsewhere.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// The existing memory, with its stat; a result other than Ours has no descriptor.
PrivateMemory open_checked(const std::string& name, int access, std::size_t size,
                           bool& ours_but_misshapen) {
    ours_but_misshapen = false;
    const int fd = ::shm_open(name.c_str(), access | kOpenFlags, 0);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        // Someone else's that we may not open is foreign too.
        if (errno == EACCES) return foreign_memory("not accessible to this user");
        return failed_memory("cannot be opened", errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failed_memory("cannot be examined", error);
    }
    std::string why = fault_of(st, size);
    if (!why.empty()) {
        ours_but_misshapen = S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        ::close(fd);
        return foreign_memory(std::move(why));
    }
    return PrivateMemory{IpcState::Ours, fd, {}};
}

// `exists` tells a name already taken from other failures.
PrivateMemory create_exclusive(const std::string& name, std::size_t size, bool& exists) {
    exists = false;
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, kPrivateMode);
    if (fd < 0) {
        exists = errno == EEXIST;
        return failed_memory("cannot be created", errno);
    }
    // The umask may have taken bits from the mode; a new object is zero-filled.
    if (::fchmod(fd, kPrivateMode) != 0 || ::ftruncate(fd, off_t(size)) != 0) {
        const int error = errno;
        ::close(fd);
        ::shm_unlink(name.c_str());
        return failed_memory("cannot be prepared", error);
    }
    return PrivateMemory{IpcState::Ours, fd, {}};
}

// glibc keeps a named semaphore "/name" as the file "sem.name" in /dev/shm.
std::string semaphore_file(const std::string& name) {
    return "/dev/shm/sem." + name.substr(name.starts_with('/') ? 1 : 0);
}

// Empty when the semaphore's file is ours; `missing` when there is none.
std::string semaphore_fault(const std::string& name, bool& missing, bool& ours_but_misshapen) {
    missing = false;
    ours_but_misshapen = false;
    struct stat st {};
    if (::lstat(semaphore_file(name).c_str(), &st) != 0) {
        if (errno == ENOENT) {
            missing = true;
            return {};
        }
        return std::string("cannot be examined: ") + std::strerror(errno);
    }
    std::string why = fault_of(st, sizeof(sem_t));
    ours_but_misshapen = !why.empty() && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    return why;
}

PrivateSemaphore foreign_semaphore(std::string why) {
    return PrivateSemaphore{IpcState::Foreign, SEM_FAILED, std::move(why)};
}

PrivateSemaphore failed_semaphore(const char* what, int error) {
    return PrivateSemaphore{IpcState::Failed, SEM_FAILED,
                            std::string(what) + ": " + std::strerror(error)};
}

}  // namespace

PrivateMemory open_private_memory(const std::string& name, int access, std::size_t size) {
    bool misshapen = false;
    PrivateMemory memory = open_checked(name, access, size, misshapen);
    if (memory.state == IpcState::Foreign) report_foreign_object(name, memory.why);
    return memory;
}

PrivateMemory create_private_memory(const std::string& name, std::size_t size) {
    bool exists = false;
    PrivateMemory created = create_exclusive(name, size, exists);
    if (created.state == IpcState::Ours || !exists) return created;
    bool misshapen = false;
    PrivateMemory found = open_checked(name, O_RDWR, size, misshapen);
    if (found.state == IpcState::Ours) return found;
    if (found.state == IpcState::Missing || misshapen) {
        // Gone meanwhile, or our own of a wrong shape (left by an older program or
        // tampered with through its open mode): a fresh one replaces it.
        if (misshapen) ::shm_unlink(name.c_str());
        created = create_exclusive(name, size, exists);
        // Taken again at once: by someone else.
        if (exists) created.state = IpcState::Foreign;
        if (created.state == IpcState::Foreign) report_foreign_object(name, created.why);
        return created;
    }
    if (found.state == IpcState::Foreign) report_foreign_object(name, found.why);
    return found;
}

PrivateSemaphore open_private_semaphore(const std::string& name) {
    bool missing = false;
    bool misshapen = false;
    std::string why = semaphore_fault(name, missing, misshapen);
    if (missing) return {};
    if (!why.empty()) {
        report_foreign_object(name, why);
        return foreign_semaphore(std::move(why));
    }
    // The file is ours, in a folder where only its owner may remove or replace it.
    sem_t* handle = ::sem_open(name.c_str(), 0);
    if (handle == SEM_FAILED) {
        if (errno == ENOENT) return {};
        return failed_semaphore("cannot be opened", errno);
    }
    return PrivateSemaphore{IpcState::Ours, handle, {}};
}

PrivateSemaphore create_private_semaphore(const std::string& name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        sem_t* handle = ::sem_open(name.c_str(), O_CREAT | O_EXCL, kPrivateMode, 0u);
        if (handle != SEM_FAILED) {
            // The umask may have taken bits from the mode.
            ::chmod(semaphore_file(name).c_str(), kPrivateMode);
            return PrivateSemaphore{IpcState::Ours, handle, {}};
        }
        if (errno != EEXIST) return failed_semaphore("cannot be created", errno);
        bool missing = false;
        bool misshapen = false;
        std::string why = semaphore_fault(name, missing, misshapen);
        if (missing) continue;
        if (why.empty()) {
            PrivateSemaphore found = open_private_semaphore(name);
            if (found.state != IpcState::Missing) return found;
            continue;
        }
        if (!misshapen) {
            report_foreign_object(name, why);
            return foreign_semaphore(std::move(why));
        }
        ::sem_unlink(name.c_str());
    }
    std::string why = "keeps changing while it is made";
    report_foreign_object(name, why);
    return foreign_semaphore(std::move(why));
}

void report_foreign_object(const std::string& name, const std::string& why) {
    std::fprintf(stderr, "kemo: %s is not this user's own object (%s); not used\n", name.c_str(),
                 why.c_str());
}

}  // namespace kemo
