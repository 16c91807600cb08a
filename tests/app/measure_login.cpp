// Time from the click on "登录" to the main window's first page painted (the live list
// with its first rows on screen), through the real login and main windows against a
// running server on loopback; then the memory of the program with the left web panel
// showing its page (the program and the web engine's processes together).
//
//   kemo_app_measure_login SOTP_PORT HTTP_PORT [RUNS]
//
// RUNS logins without the web panel, then RUNS with it (the first of those starts the web
// engine). Prints the times of every run, their medians and the memory figures.
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "clientcomm/cgc_base_client.h"
#include "measure_fixture.h"
#include "measure_stats.h"
#include "paint_watch.h"
#include "process_memory.h"
#include "ui/list/message_list.h"
#include "ui/login/login_dialog.h"
#include "ui/main/main_frame.h"
#include "ui/web/web_view.h"

using namespace kemo::measure;

namespace {

// One login; the milliseconds to the first page painted (the moment the list's first
// paint with rows begins), or -1. Leaves the window open in `frame`.
long one_login(kemo::Desk& desk, QPointer<kemo::MainFrame>& frame) {
    kemo::LoginDialog dialog(desk.context(), QString(), 0);
    dialog.show();
    kemo::type_in(dialog, QStringLiteral("demo"), QStringLiteral("demo123"));
    QElapsedTimer clock;
    std::unique_ptr<PaintWatch> paint;
    QObject::connect(&dialog, &kemo::LoginDialog::main_window_opened, [&](QWidget* window) {
        frame = qobject_cast<kemo::MainFrame*>(window);
        if (frame == nullptr || frame->master() == nullptr) return;
        kemo::CMessageListUI* list = frame->master();
        paint = std::make_unique<PaintWatch>(
            list, [list] { return list->total() > 0; }, clock, PaintWatch::Moment::kBegins);
    });
    clock.start();
    dialog.click(QStringLiteral("loginbtn"));
    if (!kemo::wait_until([&] { return paint != nullptr && paint->at_ms >= 0; }, 30000)) return -1;
    return static_cast<long>(paint->at_ms);
}

}  // namespace

int main(int argc, char** argv) {
    const ScriptArgs args = script_args(argc, argv, "[RUNS]", 7);
    MeasureApp app(argc, argv);

    Memory without_panel, with_panel;
    for (bool panel : {false, true}) {
        std::vector<long> times;
        for (int run = 0; run < args.count; ++run) {
            kemo::Desk desk(args.sotp, 0);
            aim_web(desk, args.http, panel);
            QPointer<kemo::MainFrame> frame;
            const long ms = one_login(desk, frame);
            if (ms < 0 || frame == nullptr) return 1;
            times.push_back(ms);
            if (run == args.count - 1) {
                if (panel) {
                    auto* ad = qobject_cast<kemo::CWebView*>(frame->control("WebAd"));
                    if (ad == nullptr ||
                        !kemo::wait_until([&] { return !ad->title().isEmpty(); }, 60000)) {
                        return 1;
                    }
                }
                QTest::qWait(2000);  // the side fetches and the page settle
                (panel ? with_panel : without_panel) = memory_now();
            }
            delete frame;
            desk.client->stop();
            QTest::qWait(100);
        }
        std::printf("%s: login_to_first_page_ms median=%ld runs:", panel ? "web_panel" : "no_panel",
                    median(times));
        for (long t : times) std::printf(" %ld", t);
        std::printf("\n");
    }
    std::printf("no_panel: rss_self_kib=%ld pss_total_kib=%ld processes=%d\n",
                without_panel.rss_self, without_panel.pss_total, without_panel.processes);
    std::printf("web_panel: rss_self_kib=%ld pss_total_kib=%ld processes=%d\n", with_panel.rss_self,
                with_panel.pss_total, with_panel.processes);
    return 0;
}
