#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

#include "platform/private_folder.h"

namespace kemo {

SingleInstanceLock::SingleInstanceLock(const std::filesystem::path& folder, const std::string& name) {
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

}  // namespace kemo
