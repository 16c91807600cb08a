// Time from a click on an application leaf of the main window's tree to the page loaded
// in its new tab (the web view's loadFinished), the first time and the times after; then
// the memory with five application tabs open (the program and the web engine's processes
// together), against a running server on loopback.
//
//   kemo_app_measure_tabs SOTP_PORT HTTP_PORT [RUNS] [cold]
//
// The left web panel is off. As in kemo-client, the engine is prepared once the main
// window is up (the account has applications), and the first click comes after that,
// as a user's would; the memory before and after the preparation is what it costs.
// With "cold" nothing is prepared: the first click starts the engine.
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "clientcomm/cgc_base_client.h"
#include "db/app_store.h"
#include "measure_fixture.h"
#include "measure_stats.h"
#include "platform/deployment_settings.h"
#include "process_memory.h"
#include "ui/main/app_tabs.h"
#include "ui/main/main_frame.h"
#include "ui/web/web_view.h"
#include "ui/web/web_warm_up.h"

using namespace kemo::measure;

namespace {

QTreeWidgetItem* leaf(kemo::MainFrame* frame, int index) {
    QTreeWidgetItem* apps = frame->tree()->topLevelItem(0);
    return apps != nullptr && index < apps->childCount() ? apps->child(index) : nullptr;
}

// Clicks the leaf and waits for its tab's page; the milliseconds, or -1.
long click_to_loaded(kemo::MainFrame* frame, int index) {
    QTreeWidgetItem* item = leaf(frame, index);
    kemo::AppTabs* tabs = frame->app_tabs();
    if (item == nullptr || tabs == nullptr) return -1;
    QElapsedTimer clock;
    bool loaded = false;
    long at = -1;
    const int before = tabs->count();
    clock.start();
    frame->tree_item_clicked(item);
    if (tabs->count() != before + 1) return -1;
    kemo::CWebView* page = tabs->page(tabs->count() - 1);
    QObject::connect(page, &kemo::CWebView::load_finished, [&](bool ok, const QString&) {
        if (!loaded && ok) at = clock.elapsed();
        loaded = true;
    });
    if (!kemo::wait_until([&] { return loaded; }, 60000)) return -1;
    return at;
}

void print_memory(const char* what, const Memory& m) {
    std::printf("%s: rss_self_kib=%ld rss_total_kib=%ld pss_total_kib=%ld processes=%d\n", what,
                m.rss_self, m.rss_total, m.pss_total, m.processes);
}

}  // namespace

int main(int argc, char** argv) {
    const bool cold = argc > 4 && std::string(argv[4]) == "cold";
    const ScriptArgs args = script_args(cold ? 4 : argc, argv, "[RUNS] [cold]", 7);
    MeasureApp app(argc, argv);

    kemo::Desk desk(args.sotp, 0);
    aim_web(desk, args.http, false);
    // The application list of an earlier start, so that the tree has its leaves.
    const std::string base = "http://127.0.0.1:" + std::to_string(args.http) + "/apps/";
    const std::string query =
        ".aspx?sid=KEMO_SESSIONID&uid=KEMO_USERID&user=KEMO_USERNAME&pwd=KEMO_PASSWORD"
        "&key=KEMO_CLIENTKEY";
    kemo::AppStore(desk.db).replace_apps({{1, "三证查询", base + "cert" + query},
                                          {2, "网上车库", base + "carbarn" + query},
                                          {3, "我的车队", base + "fleet" + query},
                                          {4, "专线查询", base + "line" + query},
                                          {5, "物流地图", base + "map" + query},
                                          {6, "货运保险", base + "insurance" + query}});
    QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
    if (frame == nullptr) return 1;
    frame->resize(1280, 800);
    frame->show();
    QTest::qWait(2000);  // the side fetches settle
    const Memory before_preparation = memory_now();
    // As kemo-client after the login (here once the memory without the engine is read).
    const bool prepared =
        !cold && kemo::warm_up_web_engine_for(frame, kemo::DeploymentSettings{}, 6);
    if (prepared) {
        // The longest the event loop did not come round while the engine was prepared
        // (a 5 ms timer's longest gap): what a user's input would have waited.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(5);
        frame->update();  // a paint, after which the preparation starts
        if (!kemo::wait_until([] { return kemo::web_engine_warmed_up(); }, 60000)) return 1;
        const qint64 prepared_ms = clock.elapsed();
        QTest::qWait(3000);  // the engine's processes are up
        tick.stop();
        std::printf(
            "prepared_ms=%lld (from the main window's next paint request) "
            "longest_event_loop_gap_ms=%lld\n",
            static_cast<long long>(prepared_ms), static_cast<long long>(longest));
    }
    const Memory no_tabs = memory_now();

    const long first = click_to_loaded(frame, 0);
    const long second = click_to_loaded(frame, 1);
    if (first < 0 || second < 0) return 1;
    // Later clicks: a tab opened and closed again, RUNS times.
    std::vector<long> later;
    for (int run = 0; run < args.count; ++run) {
        const long ms = click_to_loaded(frame, 2);
        if (ms < 0) return 1;
        later.push_back(ms);
        frame->app_tabs()->close_tab(frame->app_tabs()->count() - 1);
        QTest::qWait(200);
    }
    std::printf("click_to_loaded_ms first=%ld second=%ld later_median=%ld later:", first, second,
                median(later));
    for (long t : later) std::printf(" %ld", t);
    std::printf("\n");

    // Five application tabs open.
    for (int index = 2; index < 5; ++index) {
        if (click_to_loaded(frame, index) < 0) return 1;
    }
    QTest::qWait(2000);
    print_memory(prepared ? "no_tabs_before_preparation" : "no_tabs", before_preparation);
    if (prepared) print_memory("no_tabs_prepared", no_tabs);
    print_memory("five_tabs", memory_now());
    std::printf("tabs_open=%d\n", frame->app_tabs()->count() - 1);
    delete frame;
    desk.client->stop();
    return 0;
}
