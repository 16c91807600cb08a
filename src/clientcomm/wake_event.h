#pragma once
// An eventfd that wakes a thread blocked in poll(), so that its owner can stop it
// without waiting for a timeout.

namespace kemo {

class WakeEvent {
  public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    int fd() const { return fd_; }
    void signal();

  private:
    int fd_;
};

}  // namespace kemo
