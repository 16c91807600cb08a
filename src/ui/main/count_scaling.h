#pragma once
// The live counter of some cities shows a scaled count: the factor depends on the
// account's reference city and the city being followed.
#include <string_view>

namespace kemo {

class CCityList;

struct CountScaling {
    bool on = false;
    double factor = 0;

    // The switch and factor for following `current_city` with an account of
    // `reference_city`.
    static CountScaling decide(const CCityList& cities, std::string_view reference_city,
                               std::string_view current_city);
    // The count as shown: unchanged below 61 or when off, truncated to an integer.
    int apply(int count) const;
};

}  // namespace kemo
