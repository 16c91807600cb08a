#pragma once
// Cities and lanes of the market figures.
//
// A notice counts for every city it concerns, once each: its departure city (FromCity),
// where the cargo waits or the truck stands ("在太原求货回郑州" is a truck at 太原), and
// each city of ToCity, the cities it was published to, whose streams carry it (so a
// followed city's figures are the notices its dispatchers see). Its lanes run from the
// departure city to each destination of ToCity. A ToCity may name several destinations; they
// are separated by "," (the separator of city lists everywhere in the exchange), and
// also by "，", "、", ";", "；", "|", "/" or blanks, as people type them. A town
// suffix ("扬州.邗江") counts with its city, a destination named twice counts once, and
// a destination equal to the departure city makes no lane.

#include <string>
#include <string_view>
#include <vector>

namespace kemo {

// The city part of a name: blanks trimmed, a ".town" suffix dropped.
std::string_view market_city(std::string_view name);

// The distinct destinations of a ToCity text, in their order, as city parts.
std::vector<std::string_view> split_destinations(std::string_view to_city);

struct Lane {
    std::string_view from, to;
    bool operator==(const Lane&) const = default;
};

// The cities a notice counts for: the departure city, then each destination not named
// before; empty names left out.
std::vector<std::string_view> cities_of(std::string_view from_city, std::string_view to_city);

// The lanes of a notice: departure city to each destination that differs from it.
// None when the departure city is empty.
std::vector<Lane> lanes_of(std::string_view from_city, std::string_view to_city);

}  // namespace kemo
