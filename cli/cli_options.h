#pragma once
// The command line of kemo-cli.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kemo::cli {

struct Options {
    std::optional<std::string> server_host;  // --server HOST[:PORT]
    std::optional<std::uint16_t> server_port;
    std::optional<std::string> config;  // --config FILE
    std::string user;                   // --user NAME
    bool json = false;
    std::chrono::seconds timeout{10};

    std::string command;  // follow, search, publish, phone, user, mine, delete, traded, market
    // follow, search and market
    std::string city;
    std::int32_t type = 0;
    std::optional<int> count;
    std::string cities, key1, key2;
    // publish
    std::string from_city, to_city, tel, message;
    // phone, user, delete, traded
    std::int32_t id = 0;
    // market: hours of history read, up to the current one
    int hours = kDefaultMarketHours;

    static constexpr int kDefaultMarketHours = 24;
    // The days the market figures keep.
    static constexpr int kMaxMarketHours = 30 * 24;
};

// The options, or an error message for standard error (exit status 2).
struct ParseResult {
    std::optional<Options> options;
    std::string error;
};
ParseResult parse_options(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace kemo::cli
