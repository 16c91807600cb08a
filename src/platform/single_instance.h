#pragma once
// The one-client-per-user rule: an advisory lock (flock) on a lock file named after
// the client's mutex. The kernel drops the lock when its holder ends, however it ends.

#include <chrono>
#include <filesystem>
#include <string>

namespace kemo {

class SingleInstanceLock {
  public:
    // Opens (creating) `folder`/`name`.lock; does not take the lock yet.
    SingleInstanceLock(const std::filesystem::path& folder, const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock when nobody holds it; false when another process does (or the
    // lock file cannot be opened).
    bool try_lock();
    // Tries again every `every` until the lock is taken or `bound` has passed (a client
    // that was asked to end releases it when it has ended).
    bool try_lock_within(std::chrono::milliseconds bound, std::chrono::milliseconds every);
    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace kemo
