/*
 * The constructor opens the lock file once, and the attempts to lock all use that descriptor
 * without blocking in flock. A failed open is not reported there: fd_ stays negative and try_lock
 * returns false.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "platform/private_folder.h"

namespace kemo {

SingleInstanceLock::SingleInstanceLock(const std::filesystem::path& folder,
                                       const std::string& name) {
    std::error_code error;
    make_private_folder(folder, error);
    const std::filesystem::path file = folder / (name + ".lock");
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool SingleInstanceLock::try_lock() {
    if (held_) return true;
    if (fd_ < 0) return false;
    held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    return held_;
}

bool SingleInstanceLock::try_lock_within(std::chrono::milliseconds bound,
                                         std::chrono::milliseconds every) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (try_lock()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || fd_ < 0) return false;
        // The last sleep is cut to the time left: with a bound of 1000 ms and a step of 300 ms the
        // tries come at about 0, 300, 600, 900 and 1000 ms.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(every, deadline - now));
    }
}

}  // namespace kemo
