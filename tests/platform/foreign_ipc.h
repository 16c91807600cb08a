#pragma once
// Shared memory and semaphores under our names as another local account could leave them
// in /dev/shm before we start: empty (mapping it kills the reader), open to everyone, or
// owned by someone else (only a test running as root can give one away).

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

namespace kemo::testing {

enum class Foreign { Empty, OpenToAll, OtherOwner };

inline const char* to_string(Foreign kind) {
    switch (kind) {
        case Foreign::Empty:
            return "size 0";
        case Foreign::OpenToAll:
            return "mode 0666";
        case Foreign::OtherOwner:
            return "owned by uid 65534";
    }
    return "?";
}

// A name for test cases.
inline std::string case_name(Foreign kind) {
    switch (kind) {
        case Foreign::Empty:
            return "Empty";
        case Foreign::OpenToAll:
            return "OpenToAll";
        case Foreign::OtherOwner:
            return "OtherOwner";
    }
    return "Unknown";
}

// Whether this process can make an object of that kind.
inline bool can_plant(Foreign kind) { return kind != Foreign::OtherOwner || ::geteuid() == 0; }

inline constexpr uid_t kOtherUser = 65534;

// The file behind a POSIX name ("/name" -> /dev/shm/name, semaphores /dev/shm/sem.name).
inline std::string memory_file(const std::string& name) { return "/dev/shm" + name; }
inline std::string semaphore_file(const std::string& name) {
    return "/dev/shm/sem." + name.substr(1);
}

// Puts a memory `name` of that kind, `size` bytes of `fill` unless it is the empty one.
inline bool plant_foreign_memory(const std::string& name, std::size_t size, Foreign kind,
                                 char fill = 'F') {
    ::shm_unlink(name.c_str());
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, kind == Foreign::OpenToAll ? 0666 : 0600) == 0;
    if (kind != Foreign::Empty) {
        const std::string bytes(size, fill);
        ok = ok && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }
    if (kind == Foreign::OtherOwner) ok = ok && ::fchown(fd, kOtherUser, kOtherUser) == 0;
    ::close(fd);
    return ok;
}

inline bool plant_foreign_semaphore(const std::string& name, Foreign kind) {
    ::sem_unlink(name.c_str());
    sem_t* sem = ::sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0u);
    if (sem == SEM_FAILED) return false;
    ::sem_close(sem);
    const std::string file = semaphore_file(name);
    switch (kind) {
        case Foreign::Empty:
            return ::truncate(file.c_str(), 0) == 0;
        case Foreign::OpenToAll:
            return ::chmod(file.c_str(), 0666) == 0;
        case Foreign::OtherOwner:
            return ::chown(file.c_str(), kOtherUser, kOtherUser) == 0;
    }
    return false;
}

// The bytes of a file in /dev/shm, read without mapping it.
inline std::string file_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FileFacts {
    bool exists = false;
    uid_t owner = 0;
    mode_t mode = 0;
    off_t size = 0;
};

inline FileFacts file_facts(const std::string& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return {};
    return {true, st.st_uid, mode_t(st.st_mode & 07777), st.st_size};
}

}  // namespace kemo::testing
