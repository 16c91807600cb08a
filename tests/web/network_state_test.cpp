// The offline check over a made-up /sys/class/net and /proc/net.

#include "web/network_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace kemo {
namespace {

namespace fs = std::filesystem;

// The fixture writes this heading line at the top of each made-up IPv4 table, as the kernel does,
// so the reader has to get past it to the routes.
constexpr const char* kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Destination and mask are both zero, so the row matches every address: that is the default route.
constexpr const char* kIpv4Default = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
// Destination and mask are not zero, so this row covers the local network only and must not count
// as a default route.
constexpr const char* kIpv4Subnet = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// Every system has these: the unreachable default route and ::1 on loopback.
constexpr const char* kIpv6LoopbackOnly =
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000000 00000002 00000000 80200001       lo\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
// Like the second row above it has an all-zero destination with prefix length 00, but it belongs
// to eth0. A reader that looked at the destination alone would take the loopback row for a default
// route as well.
constexpr const char* kIpv6Default =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";

// The contents of an interface's two files. A null operstate means that the file is not written at
// all.
struct Interface {
    const char* flags;
    const char* operstate;
};

class NetworkStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kemo_net_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // A system with these interfaces and route tables; returns its state.
    SystemNetworkState system(const std::map<std::string, Interface>& interfaces,
                              const std::string& route, const std::string& ipv6_route) {
        // The table test calls this once per case on the same root. Without the clearing, an
        // interface from an earlier case would still be there and could turn an offline case
        // online.
        fs::remove_all(root_ / "sys");
        fs::remove_all(root_ / "proc");
        fs::create_directories(root_ / "sys");
        fs::create_directories(root_ / "proc");
        for (const auto& [name, i] : interfaces) {
            fs::create_directories(root_ / "sys" / name);
            std::ofstream(root_ / "sys" / name / "flags") << i.flags << "\n";
            if (i.operstate)
                std::ofstream(root_ / "sys" / name / "operstate") << i.operstate << "\n";
        }
        std::ofstream(root_ / "proc" / "route") << kRouteHeader << route;
        std::ofstream(root_ / "proc" / "ipv6_route") << ipv6_route;
        return SystemNetworkState(root_ / "sys", root_ / "proc");
    }

    fs::path root_;
};

TEST_F(NetworkStateTest, OfflineOnlyWithoutAnInterfaceUpAndWithoutADefaultRoute) {
    // The flags are the kernel's interface bits in hex: 0x1 is up and 0x8 is loopback. So 0x9 is a
    // loopback device that is up, 0x1003 has the up bit, and 0x1002 and 0x82 do not.
    const Interface lo{"0x9", "unknown"};
    const Interface eth_up{"0x1003", "up"};
    const Interface eth_down{"0x1002", "down"};
    // Same flags as eth_up; only the link state differs. The up bit says that the interface was
    // switched on, not that a cable is in.
    const Interface eth_no_carrier{"0x1003", "down"};
    const Interface eth_dormant{"0x1003", "dormant"};
    const Interface ifb_down{"0x82", "down"};
    // 0x91 has the up bit and no loopback bit. Its link state "unknown" has to count as up, or a
    // computer connected only through a tunnel would be called offline.
    const Interface tunnel{"0x91", "unknown"};
    const Interface no_state{"0x1003", nullptr};
    // Offline needs both signs at once: no interface other than loopback that is up and may have a
    // link, and no default route in either table. One sign of a network is enough for online, so
    // doubtful cases let the request be tried.
    struct Case {
        const char* label;
        std::map<std::string, Interface> interfaces;
        std::string route, ipv6_route;
        bool offline;
    } const cases[] = {
        {"connected", {{"lo", lo}, {"eth0", eth_up}}, kIpv4Default, kIpv6LoopbackOnly, false},
        {"loopback only", {{"lo", lo}}, "", kIpv6LoopbackOnly, true},
        {"cable out", {{"lo", lo}, {"eth0", eth_no_carrier}}, "", kIpv6LoopbackOnly, true},
        {"interface down",
         {{"lo", lo}, {"eth0", eth_down}, {"ifb0", ifb_down}},
         "",
         kIpv6LoopbackOnly,
         true},
        {"wireless not associated", {{"lo", lo}, {"wlan0", eth_dormant}}, "", "", true},
        {"local network without a default route",
         {{"lo", lo}, {"eth0", eth_up}},
         kIpv4Subnet,
         kIpv6LoopbackOnly,
         false},
        {"a tunnel that reports no link state", {{"lo", lo}, {"wg0", tunnel}}, "", "", false},
        {"link state unreadable", {{"lo", lo}, {"eth0", no_state}}, "", "", false},
        {"default route over IPv6 only", {{"lo", lo}, {"eth0", eth_down}}, "", kIpv6Default, false},
        {"default route left over on a down interface",
         {{"lo", lo}, {"eth0", eth_down}},
         kIpv4Default,
         "",
         false},
        {"a loopback device under another name",
         {{"lo", lo}, {"lo2", {"0x49", "unknown"}}},
         "",
         "",
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system(c.interfaces, c.route, c.ipv6_route).offline(), c.offline) << c.label;
    }
}

TEST_F(NetworkStateTest, AnUnreadableSystemCountsAsOnline) {
    // Neither directory exists. The interfaces then count as up while no default route is claimed,
    // and the first of these is enough to make the result online.
    const SystemNetworkState missing(root_ / "no-sys", root_ / "no-proc");
    EXPECT_TRUE(missing.interface_up());
    EXPECT_FALSE(missing.default_route());
    EXPECT_FALSE(missing.offline());
}

TEST_F(NetworkStateTest, ThisSystemCanBeRead) {
    // Whatever this machine's state, reading it must not fail; with a default route it
    // is online.
    const SystemNetworkState here;
    if (here.default_route()) {
        EXPECT_FALSE(here.offline());
    }
    // offline() has to be exactly the combination of the two answers, whatever this machine
    // reports.
    EXPECT_EQ(here.offline(), !here.interface_up() && !here.default_route());
}

TEST(LoopbackHost, NamesAndAddressesOfThisComputer) {
    // Covers the whole 127 range, localhost in any case, with a final dot or as the last label of
    // a longer name, and IPv6 with or without brackets, including IPv4 addresses mapped into it.
    // The lookalikes show that neither a prefix nor a bare suffix is enough: mylocalhost lacks the
    // dot before the name.
    struct Case {
        const char* host;
        bool loopback;
    } const cases[] = {
        {"127.0.0.1", true},
        {"127.255.1.2", true},
        {"localhost", true},
        {"LOCALHOST", true},
        {"localhost.", true},
        {"web.localhost", true},
        {"::1", true},
        {"[::1]", true},
        {"[0:0:0:0:0:0:0:1]", true},
        {"::ffff:127.0.0.1", true},
        {"128.0.0.1", false},
        {"10.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"[::2]", false},
        {"localhost.example.com", false},
        {"mylocalhost", false},
        {"127.0.0.1.example.com", false},
        {"backend.kemo.test", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
}

}  // namespace
}  // namespace kemo
