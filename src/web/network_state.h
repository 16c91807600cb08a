#pragma once
// Whether this computer reports itself offline, read from the kernel's own view of its
// network (sysfs and procfs) so that no desktop library is needed.

#include <filesystem>
#include <string_view>

namespace kemo {

class SystemNetworkState {
  public:
    // The folders are those of the running system; tests point them at a made-up tree.
    explicit SystemNetworkState(std::filesystem::path sys_class_net = "/sys/class/net",
                                std::filesystem::path proc_net = "/proc/net");

    // Offline: no interface other than loopback is up and there is no default route
    // (IPv4 or IPv6). A state that cannot be read counts as online, so that a system
    // without these files never loses its web content.
    bool offline() const;

    // An interface other than loopback is administratively up and its link is up (or its
    // driver does not report the link, as for tunnels). True when sysfs cannot be read.
    bool interface_up() const;
    // A usable default route other than through loopback (unreachable ones do not count).
    bool default_route() const;

  private:
    std::filesystem::path sys_class_net_;
    std::filesystem::path proc_net_;
};

// Whether `host`, as it stands in an address (an IPv6 address with or without its
// brackets), names this computer's loopback: "localhost" and names ending in
// ".localhost", 127.0.0.0/8, ::1 and ::ffff:127.x.x.x. Names are not looked up.
bool is_loopback_host(std::string_view host);

}  // namespace kemo
