/*
 * Condenses one figure's runs into a single line on standard output.
 */
#include "measure_stats.h"

#include <cstdio>

namespace kemo::measure {

void report(const char* what, const std::vector<double>& ms, int decimals) {
    if (ms.empty()) return;
    const auto [least, most] = std::minmax_element(ms.begin(), ms.end());
    // With 50 runs the 99th percentile takes index 0.99 * 49 + 0.5, cut to 49: the maximum itself.
    std::printf("%s: median %.*f ms, 99th percentile %.*f ms, min %.*f, max %.*f (%zu runs)\n",
                what, decimals, percentile(ms, 0.5), decimals, percentile(ms, 0.99), decimals,
                *least, decimals, *most, ms.size());
}

}  // namespace kemo::measure
