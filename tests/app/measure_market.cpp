// Time to open the market window ("行情分析") on 30 days of counted notices of a busy
// city: the window built from its layout, the figures read from the market file (24
// hours, 30 days, ten lanes), its tables filled and the window shown and painted once.
// No server: the figures are the client's own.
//
//   kemo_app_measure_market [RUNS]
//
// Prints every run, then the median and the 99th percentile.
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "market/market_service.h"
#include "market_sample.h"
#include "measure_fixture.h"
#include "measure_stats.h"
#include "ui/framework/program_style.h"
#include "ui/market/market_dialog.h"

using namespace kemo::measure;

int main(int argc, char** argv) {
    const int runs = runs_arg(argc, argv, 30);
    MeasureApp app(argc, argv);
    kemo::apply_program_style();
    kemo::Desk desk(1, 1);
    kemo::MarketService market(
        *desk.client, std::filesystem::path(desk.dir.path().toStdString()) / "KemoConfig.db",
        "measure-market");
    market.wait_until_open();
    if (!market.counting()) {
        std::fprintf(stderr, "the market file did not open\n");
        return 1;
    }
    desk.context().market = &market;
    const kemo::MarketHour now = kemo::local_market_hour_now();
    const int written = kemo::fill_market_sample(market.store(), "杭州", now);
    std::printf("%d notices over 31 days, market file %.1f MiB\n", written,
                double(market.store().used_bytes()) / (1 << 20));
    desk.client->reset_current_city();
    std::vector<double> open_ms;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<kemo::MarketDialog> window;
        open_ms.push_back(time_ms([&] {
            window = std::make_unique<kemo::MarketDialog>(desk.context());
            window->show_city(QStringLiteral("杭州"));
            window->show();
            window->repaint();
        }));
        std::printf("open %.1f ms (%zu lanes)\n", open_ms.back(), window->view().lanes.size());
        window.reset();
        QTest::qWait(20);
    }
    report("market window open (30 days)", open_ms);
    desk.context().market = nullptr;
    return 0;
}
