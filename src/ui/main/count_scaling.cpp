/*
 * Chooses a scaling factor from two cities and applies it to a count. decide() tries its rules in
 * order, and the first match wins.
 */
#include "ui/main/count_scaling.h"

#include "info/city_list.h"

namespace kemo {

CountScaling CountScaling::decide(const CCityList& cities, std::string_view reference_city,
                                  std::string_view current_city) {
    auto on = [](double k) { return CountScaling{true, k}; };
    // An account from this province never reaches the later rules: following "苏州" leaves scaling
    // off here, although other accounts get 2.0.
    if (cities.find_province(reference_city) == "山西") {
        if (current_city == "运城" || current_city == "晋中") return on(1.5);
        if (current_city == "吕梁") return on(1.0);
        if (current_city == "太原") return on(1.3);
        if (cities.find_province(current_city) == "山西") return on(20.0);
        return {};
    }
    if (reference_city == "连云港" || reference_city == "日照") {
        return on(current_city == "日照" ? 16.0 : 4.0);
    }
    if (current_city == "宿迁" || current_city == "苏州" || current_city == "常州" ||
        current_city == "无锡") {
        return on(2.0);
    }
    return {};
}

int CountScaling::apply(int count) const {
    if (!on || count < 61) return count;
    double n = count;
    // The factor grows with the count and is full from 2000 on, where both formulas meet. With
    // factor 2.0, 1000 shows as 2000 and 2000 as 6000.
    double shown = count < 2000 ? n * (1.0 + factor * n / 2000.0) : n * (1.0 + factor);
    // Converting a double beyond the int range is undefined, so the result is capped first.
    if (shown >= 2147483647.0) return 2147483647;
    return static_cast<int>(shown);
}

}  // namespace kemo
