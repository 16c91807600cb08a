#pragma once
// CCityList: the built-in region catalogue. Provinces (with the four municipalities and one
// entry for 香港, 澳门 and 台湾), the cities of each province, the towns of each city and
// the telephone area code of each city. The server names a city by its area code, so every
// request that names a city goes through get_area_code.
//
// The catalogue is a value that views constant tables: building one copies three views and
// allocates nothing, so every user builds its own when it needs one. Lookups are linear
// scans over the tables and allocate nothing either; only the list-filling calls allocate
// the strings they append.
//
// All matching compares the text as stored, byte for byte, with no normalisation of blanks
// or full-width characters. Text is UTF-8, so a match always covers whole characters.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "info/city_data.h"

namespace kemo {

class CCityList {
  public:
    CCityList() noexcept
        : provinces_(city_data::kProvinceRows),
          cities_(city_data::kCityRows),
          area_codes_(city_data::kAreaCodes) {}

    // Clears `out`, then appends the 32 province names in display order.
    void get_provinces(std::vector<std::string>& out) const;

    // The cities of the first province row whose text starts with `province` ("河" finds
    // 河北). An empty `province` leaves `out` untouched; otherwise `out` is cleared first and
    // stays empty when no row matches.
    void get_cities(std::string_view province, std::vector<std::string>& out) const;

    // The same over the city rows: the towns of the first row that starts with `city`.
    // 呼和浩特 finds the row keyed "呼和浩特 呼市"; 张家 finds 张家口.
    void get_towns(std::string_view city, std::vector<std::string>& out) const;

    // The key of the first province row in which `city` occurs anywhere (the key included):
    // 大兴 gives 黑龙江 because it occurs inside 大兴安岭. Empty when `city` is empty or
    // occurs nowhere.
    std::string_view find_province(std::string_view city) const noexcept;

    // The area code of `name` as text ("0571", "010"); empty when `name` is empty or not
    // found. The first entry whose text contains `name` wins: 大兴 gives 0457 (大兴安岭),
    // 崇左 gives 0760 (the first of its two entries). The view points into constant data.
    std::string_view get_area_code(std::string_view name) const noexcept;

    // The server's numeric city id: the area code read as a decimal number, so leading
    // zeros vanish (杭州 gives 571, 北京 10). 0 when the name has no code.
    int get_city_id(std::string_view name) const noexcept;

  private:
    std::span<const std::string_view> provinces_;
    std::span<const std::string_view> cities_;
    std::string_view area_codes_;
};

}  // namespace kemo
