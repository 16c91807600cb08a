#include "wake_event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace kemo {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

WakeEvent::~WakeEvent() { close(fd_); }

void WakeEvent::signal() {
    const std::uint64_t one = 1;
    // The counter only has to become non-zero; a full counter is just as good.
    [[maybe_unused]] ssize_t written = write(fd_, &one, sizeof one);
}

}  // namespace kemo
