// Costs of the region catalogue: building one, and the two lookups every request and
// scope check makes, for names at the start, middle and end of the tables.

#include <benchmark/benchmark.h>

#include <string_view>

#include "info/city_list.h"

namespace {

using kemo::CCityList;

void BM_Construct(benchmark::State& state) {
    for (auto _ : state) {
        CCityList cities;
        benchmark::DoNotOptimize(cities);
    }
}
BENCHMARK(BM_Construct);

// 石家庄 is the first area-code entry, 潜江 the middle one (entry 195 of 389), 台湾
// the last.
void BM_GetAreaCode(benchmark::State& state, std::string_view name) {
    const CCityList cities;
    for (auto _ : state) {
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(cities.get_area_code(name));
    }
}
BENCHMARK_CAPTURE(BM_GetAreaCode, first, std::string_view("石家庄"));
BENCHMARK_CAPTURE(BM_GetAreaCode, middle, std::string_view("潜江"));
BENCHMARK_CAPTURE(BM_GetAreaCode, last, std::string_view("台湾"));
BENCHMARK_CAPTURE(BM_GetAreaCode, unknown, std::string_view("纽约"));

// 北京 is in the first province row, 江西 in the middle one (row 17 of 32), 台湾 in the
// last.
void BM_FindProvince(benchmark::State& state, std::string_view name) {
    const CCityList cities;
    for (auto _ : state) {
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(cities.find_province(name));
    }
}
BENCHMARK_CAPTURE(BM_FindProvince, first, std::string_view("北京"));
BENCHMARK_CAPTURE(BM_FindProvince, middle, std::string_view("景德镇"));
BENCHMARK_CAPTURE(BM_FindProvince, last, std::string_view("台湾"));
BENCHMARK_CAPTURE(BM_FindProvince, unknown, std::string_view("纽约"));

// Building a catalogue for one lookup, the way request builders use it.
void BM_ConstructAndLookUp(benchmark::State& state) {
    for (auto _ : state) {
        const CCityList cities;
        benchmark::DoNotOptimize(cities.get_city_id("无锡"));
    }
}
BENCHMARK(BM_ConstructAndLookUp);

}  // namespace
