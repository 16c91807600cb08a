// Parsing and repairing mark-up full of raw sections, as a notice full of brackets gives
// once every bracket is written literally. The time per byte must stay flat as the text
// grows: a search that restarted from every section would grow with the square.

#include <benchmark/benchmark.h>

#include <string>

#include "info/markup.h"

namespace {

using namespace kemo;

// `sections` raw sections of one bracket each, closed in the brace form, with a word
// between them.
std::string bracketed_text(std::int64_t sections) {
    std::string text;
    for (std::int64_t i = 0; i < sections; ++i) append_markup_literal(text, "货{");
    return text;
}

void BM_ParseRawSections(benchmark::State& state) {
    const std::string text = bracketed_text(state.range(0));
    for (auto _ : state) {
        MarkupDocument doc = parse_markup(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseRawSections)->RangeMultiplier(4)->Range(256, 65536);

void BM_TrimRawSections(benchmark::State& state) {
    const std::string text = bracketed_text(state.range(0)) + "{c #FF";
    for (auto _ : state) {
        std::string cut = text;
        trim_partial_markup(cut);
        benchmark::DoNotOptimize(cut);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TrimRawSections)->RangeMultiplier(4)->Range(256, 65536);

}  // namespace
