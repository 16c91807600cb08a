/*
 * Reduces the two city texts of a notice to the cities and lanes it counts for. cities_of and
 * lanes_of both clean the departure city with market_city and take destinations from
 * split_destinations, which cleans each piece the same way, so names can be compared directly. The
 * results are views into the caller's text, which must outlive them.
 */
#include "market/market_lanes.h"

#include <algorithm>
#include <array>

namespace kemo {
namespace {

// Longest first, so that a multi-byte separator is never cut by a shorter one.
constexpr std::array<std::string_view, 10> kSeparators = {"，", "、", "；", ",",  ";",
                                                          "|",  "/",  " ",  "\t", "\n"};

std::string_view trim(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Length of the separator at the start of `s`, or 0.
std::size_t separator_at(std::string_view s) {
    for (std::string_view sep : kSeparators) {
        if (s.starts_with(sep)) return sep.size();
    }
    return 0;
}

}  // namespace

// The second trim removes a blank left before the dot: " 扬州 .邗江" gives "扬州". A name that starts
// with a dot gives an empty city.
std::string_view market_city(std::string_view name) {
    name = trim(name);
    const std::size_t dot = name.find('.');
    return trim(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::vector<std::string_view> split_destinations(std::string_view to_city) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    std::size_t pos = 0;
    // Reads start by reference, so it has to run before start moves past the separator. Empty
    // pieces, as between the commas of "A,,B", are dropped here.
    const auto take = [&](std::size_t end) {
        const std::string_view city = market_city(to_city.substr(start, end - start));
        if (!city.empty() && std::find(out.begin(), out.end(), city) == out.end()) {
            out.push_back(city);
        }
    };
    while (pos < to_city.size()) {
        if (const std::size_t length = separator_at(to_city.substr(pos))) {
            take(pos);
            pos += length;
            start = pos;
        } else {
            ++pos;
        }
    }
    // The last piece has no separator after it; without this call a text naming a single
    // destination would give none.
    take(to_city.size());
    return out;
}

std::vector<std::string_view> cities_of(std::string_view from_city, std::string_view to_city) {
    std::vector<std::string_view> cities;
    const std::string_view from = market_city(from_city);
    if (!from.empty()) cities.push_back(from);
    for (std::string_view to : split_destinations(to_city)) {
        if (to != from) cities.push_back(to);
    }
    return cities;
}

std::vector<Lane> lanes_of(std::string_view from_city, std::string_view to_city) {
    std::vector<Lane> lanes;
    const std::string_view from = market_city(from_city);
    if (from.empty()) return lanes;
    for (std::string_view to : split_destinations(to_city)) {
        if (to != from) lanes.push_back({from, to});
    }
    return lanes;
}

}  // namespace kemo
