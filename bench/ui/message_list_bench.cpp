// The information list under load: sizing a million slots, painting a full-height list of
// real-looking rows, and live appends while painting at 60 frames a second. Memory is
// compared with a QListView over a QStandardItemModel of the same number of rows.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ui/list/message_list.h"

namespace {

using namespace kemo;

QApplication& app() {
    static int argc = 1;
    static char name[] = "kemo_ui_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        // A fixed threshold keeps large blocks mapped, so they show in heap_in_use().
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// Bytes held by malloc right now, large (mapped) blocks included.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

const char* const kMessages[] = {
    "求9.6米高栏车 货重20吨 装货时间明天上午 价格面议 长期合作 有意者电话联系",
    "有13米平板车一辆 回程找货 江苏 浙江 上海方向均可 司机诚信 可开发票",
    "急 钢材30吨 需17.5米半挂 今天装车 运费现结 中介勿扰",
    "零担 家具5方 发往成都 重庆 可拼车 要求带尾板 联系电话见下",
    "6.8米厢式 冷链 回程空车 寻找食品 水果货源 价格优惠",
};
const char* const kCities[] = {"北京", "上海", "天津", "石家庄", "郑州"};

RowPtr realistic_row(int n) {
    RowPtr row = make_row();
    InformationRecord& r = row->record;
    r.ID = n;
    r.UserID = 1000 + n % 97;
    r.FromCity = kCities[n % 5];
    r.ToCity = kCities[(n + 2) % 5];
    r.Message = kMessages[n % 5];
    r.Phone = n % 3 == 0 ? "13812345678 010-88886666" : "0311-8765432";
    r.SendTime = "12:34:56";
    r.State = "正常";
    r.Ico = n % 2 == 0 ? R"([{"ico":1},{"ico":4,"link":"http://kemo.test/svc"}])" : "";
    r.Ext = n % 4 == 0 ? R"({"CreateCity":"北京"})" : "";
    return row;
}

std::unique_ptr<CMessageListUI> make_main_list(int width, int height) {
    auto list = std::make_unique<CMessageListUI>();
    list->resize(width, height);
    list->set_show_front(false);
    list->set_keywords({"高栏", "电话", "冷链"});
    list->set_font("微软雅黑", "", 28);
    list->set_reference_city("北京");
    list->set_block_check([](std::int32_t id) { return id == 1013; });
    return list;
}

void BM_Reset1M(benchmark::State& state) {
    app();
    CMessageListUI list;
    list.resize(800, 600);
    for (auto _ : state) {
        list.reset(1000000);
        benchmark::DoNotOptimize(list.slot_count());
    }
    // Memory of the empty slots, on a fresh list.
    CMessageListUI fresh;
    const std::size_t empty = heap_in_use();
    fresh.reset(1000000);
    state.counters["slots_MiB"] = double(heap_in_use() - empty) / (1 << 20);
}
BENCHMARK(BM_Reset1M)->Unit(benchmark::kMillisecond);

// The same million rows in a model/view list: rows without items, and rows with one
// empty item each (what filling every row costs).
void BM_QListViewModel1M(benchmark::State& state) {
    app();
    const bool with_items = state.range(0) != 0;
    double mib = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        auto model = std::make_unique<QStandardItemModel>();
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(model.get());
        if (with_items) {
            QList<QStandardItem*> column;
            column.reserve(1000000);
            for (int i = 0; i < 1000000; ++i) column.append(new QStandardItem);
            model->appendColumn(column);
        } else {
            model->setRowCount(1000000);
            model->setColumnCount(1);
        }
        mib = double(heap_in_use() - before) / (1 << 20);
        state.PauseTiming();
        view.setModel(nullptr);
        model.reset();
        state.ResumeTiming();
    }
    state.counters["rows_MiB"] = mib;
}
BENCHMARK(BM_QListViewModel1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One full paint of a 1080-pixel-high list of loaded rows.
void BM_FullPaint1080(benchmark::State& state) {
    app();
    auto list = make_main_list(1400, 1080);
    list->reset(2000);
    for (int line = 0; line < 2000; ++line) list->place_at_line(realistic_row(line), line);
    QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
    list->render(&image);  // scroll bar and caches settle
    for (auto _ : state) {
        list->render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["rows_painted"] = list->visible_count();
}
BENCHMARK(BM_FullPaint1080)->Unit(benchmark::kMillisecond);

// Live stream: 1,000 appends per second with follow on, painted at 60 Hz. One iteration is
// one frame: that frame's share of appends (16 or 17) and a full paint. Reports the mean
// and the worst frame.
void BM_AppendWhilePainting(benchmark::State& state) {
    app();
    auto list = make_main_list(1400, 1080);
    list->reset(3000);
    for (int line = 0; line < 3000; ++line) list->place_at_line(realistic_row(line), line);
    QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
    list->render(&image);
    int frame = 0, appended = 0;
    double worst_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int due = (frame + 1) * 1000 / 60;
        while (appended < due) list->append(realistic_row(appended++));
        list->render(&image);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        worst_ms = std::max(worst_ms, ms);
        ++frame;
    }
    state.counters["worst_frame_ms"] = worst_ms;
    state.counters["rows_appended"] = appended;
    state.counters["first_visible"] = list->first_visible();
}
BENCHMARK(BM_AppendWhilePainting)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
