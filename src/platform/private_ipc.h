#pragma once
// POSIX shared memory and named semaphores that only their own user may use. Both live in
// one namespace for the whole machine (/dev/shm), so another account can create an object
// under our name first: one of size 0 kills whoever maps it (SIGBUS), a world-writable one
// lets it read and write what we put there. Objects are therefore created exclusively with
// mode 0600 (whatever the umask), and an existing one is used only when it belongs to the
// effective user, grants nothing to group and others and has the expected size. Any other
// is foreign: it is left alone and reported on standard error.

#include <semaphore.h>

#include <cstddef>
#include <string>

namespace kemo {

enum class IpcState {
    Ours,     // created, or found as it should be
    Missing,  // no object under the name
    Foreign,  // an object under the name that is not ours to use (see `why`)
    Failed,   // the system refused to open or create it (see `why`)
};

// Shared memory "/name"; `fd` is open while the state is Ours and belongs to the caller.
struct PrivateMemory {
    IpcState state = IpcState::Missing;
    int fd = -1;
    std::string why;
};

// The existing memory `name`, opened for `access` (O_RDONLY or O_RDWR) when it is ours and
// exactly `size` bytes long.
PrivateMemory open_private_memory(const std::string& name, int access, std::size_t size);

// Creates the memory `name`, `size` zero bytes, readable and writable by its user only.
// When it exists already: used when it is ours as above; when it is this user's but of
// another mode or size, it is removed and made anew; another user's is Foreign.
PrivateMemory create_private_memory(const std::string& name, std::size_t size);

// Named semaphore "/name"; `handle` is open (sem_close) while the state is Ours.
struct PrivateSemaphore {
    IpcState state = IpcState::Missing;
    sem_t* handle = SEM_FAILED;
    std::string why;
};

PrivateSemaphore open_private_semaphore(const std::string& name);
// Creates it with the value 0, with the same rules as create_private_memory.
PrivateSemaphore create_private_semaphore(const std::string& name);

// Every function above says on standard error when it finds a foreign object.
// Says on standard error that `name` was found foreign and left alone.
void report_foreign_object(const std::string& name, const std::string& why);

}  // namespace kemo
