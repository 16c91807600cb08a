#pragma once
// Timing a block and summing up the runs of a figure.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

namespace kemo::measure {

// The milliseconds `block` takes.
template <typename Block>
double time_ms(Block&& block) {
    const auto start = std::chrono::steady_clock::now();
    block();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The value at fraction `p` of the sorted values (the nearest rank; at 0.5 the median,
// the upper middle one of an even count), or -1 when there are none.
template <typename T>
T percentile(std::vector<T> values, double p) {
    if (values.empty()) return T(-1);
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

template <typename T>
T median(std::vector<T> values) {
    return percentile(std::move(values), 0.5);
}

// Prints "WHAT: median …, 99th percentile …, min …, max … (N runs)" with `decimals`
// places; nothing when there are no runs.
void report(const char* what, const std::vector<double>& ms, int decimals = 1);

}  // namespace kemo::measure
