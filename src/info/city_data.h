#pragma once
// The region catalogue's constant tables (defined in city_data.cpp). CCityList is the way
// to read them; the tables are exposed for the catalogue and for checks of the data.

#include <array>
#include <cstddef>
#include <string_view>

namespace kemo::city_data {

inline constexpr std::size_t kProvinceRowCount = 32;
inline constexpr std::size_t kProvinceCityCount = 378;  // members of the province rows
inline constexpr std::size_t kCityRowCount = 378;
inline constexpr std::size_t kTownCount = 3064;  // members of the city rows
inline constexpr std::size_t kAreaCodeEntryCount = 389;

// "北京|北京$", "天津|天津$", "山东|济南$青岛$...": key a province, members its cities.
extern const std::array<std::string_view, kProvinceRowCount> kProvinceRows;

// "石家庄|长安$桥东$...": key a city, members its towns.
extern const std::array<std::string_view, kCityRowCount> kCityRows;

// "$石家庄#0311$保定#0312...$台湾#0886": every entry "$" + name + "#" + digits.
extern const std::string_view kAreaCodes;

}  // namespace kemo::city_data
