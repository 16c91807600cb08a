// Cost of a row's text at paint time: composing it from a typical live notice with five
// highlight keywords, and parsing the result as the renderer does before laying it out.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "info/information_record.h"
#include "info/markup.h"
#include "info/message_owner.h"
#include "info/record_extras.h"
#include "info/row_text.h"

namespace {

using namespace kemo;

// Times four pieces of row work on one fixed notice, so that their results can be compared with
// each other. The owner class answers each display query with a constant, which keeps settings
// lookups out of the timings, and the notice builder supplies the record, with or without its two
// JSON fields. The compose benchmarks turn record and owner into mark-up text, and the parse
// benchmark takes such text as its input. Setup stays outside the timed loops, and a loop builds
// its result anew on each pass, so allocating and freeing it is part of the measured time.
class ListDefaults : public IMessageOwnerUI {
  public:
    // Each keyword occurs in the sample notice: "13" only in the phone number, "上海" in both the
    // destination and the message, the other three in the message.
    std::vector<std::string> keywords{"上海", "求车", "13", "9.6米", "冷藏"};

    std::uint32_t get_back_color() const override { return 0xFFFFFFFF; }
    std::uint32_t get_text_color() const override { return 0x000000; }
    std::uint32_t get_keyword_color() const override { return 0xFF0000; }
    std::uint32_t get_tel_color() const override { return 0x800000; }
    std::uint32_t get_front_color() const override { return 0x008080; }
    std::uint32_t get_tail_color() const override { return 0x808080; }
    std::string get_font_face() const override { return "微软雅黑"; }
    std::string get_font_style() const override { return {}; }
    int get_font_size() const override { return 26; }
    std::string get_selected_image() const override { return {}; }
    std::uint32_t get_line_color() const override { return 0xC0C0C0; }
    void select_item(int, bool) override {}
    bool is_tel_shown() const override { return true; }
    bool is_front_shown() const override { return true; }
    // Returns a copy, so a call also pays for building a new vector of five strings.
    std::vector<std::string> get_keywords() const override { return keywords; }
    int get_phone_mode() const override { return 0; }
};

InformationRecord typical_notice(bool with_json) {
    InformationRecord r;
    r.ID = 1234567;
    r.UserID = 8765;
    r.FromCity = "杭州";
    r.ToCity = "上海";
    r.Message = "杭州萧山到上海嘉定 求车 9.6米冷藏车一辆 货重12吨 今天装货 价格面议";
    r.Phone = "13857112345 0571-82345678";
    r.SendTime = "10:25:31";
    r.State = "正常";
    // Without JSON, Ext and Ico keep their default values, and the rest of the record is identical
    // in both variants.
    if (with_json) {
        r.Ext = R"({"CreateCity":"杭州","Mid":0})";
        r.Ico = R"([{"ico":2},{"ico":1,"link":"http://www.example.cn/s?id=8765"}])";
    }
    return r;
}

void BM_ComposeRowText(benchmark::State& state) {
    const ListDefaults owner;
    // Argument 0 gives the bare record, argument 1 the one with Ext and Ico filled.
    const InformationRecord record = typical_notice(state.range(0) != 0);
    for (auto _ : state) {
        std::string text = compose_row_text(record, owner, "杭州", false);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ComposeRowText)->ArgName("with_ico_ext")->Arg(0)->Arg(1);

// The same with "Ext" and "Ico" read once beforehand, as a row can keep them.
void BM_ComposeRowTextPreread(benchmark::State& state) {
    const ListDefaults owner;
    const InformationRecord record = typical_notice(true);
    // Read before the loop, so the gap to BM_ComposeRowText with argument 1 shows what reading the
    // extras costs per row.
    const RecordExtras extras = read_record_extras(record);
    for (auto _ : state) {
        std::string text = compose_row_text(record, extras, owner, "杭州", false);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ComposeRowTextPreread);

void BM_ParseRowText(benchmark::State& state) {
    const ListDefaults owner;
    // Composed once, outside the loop, so only the parse is timed.
    const std::string text =
        compose_row_text(typical_notice(state.range(0) != 0), owner, "杭州", false);
    for (auto _ : state) {
        MarkupDocument doc = parse_markup(text);
        benchmark::DoNotOptimize(doc);
    }
    // The two variants can differ in text length; the size lets their times be compared per byte.
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseRowText)->ArgName("with_ico_ext")->Arg(0)->Arg(1);

// The share of the two JSON fields in a typical row.
void BM_ReadExtAndIcons(benchmark::State& state) {
    const InformationRecord record = typical_notice(true);
    for (auto _ : state) {
        ExtAttributes ext = read_ext(record.Ext);
        ServiceIcons icons = read_service_icons(record.Ico);
        // Both results are handed over, so neither read can be optimised away.
        benchmark::DoNotOptimize(ext);
        benchmark::DoNotOptimize(icons);
    }
}
BENCHMARK(BM_ReadExtAndIcons);

}  // namespace
