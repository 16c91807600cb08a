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
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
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

// Moments of one login, in milliseconds from the click.
struct Phases {
    long answer_ms = -1;            // the login's answer taken on the window's thread
    long window_ms = -1;            // the main window built (layout, database) and shown
    long first_paint_ms = -1;       // the window's first paint begins, rows or not
    long first_paint_done_ms = -1;  // and ends (the list is the last the window paints)
    long rows_ms = -1;              // the first rows in the list (looked at every ms)
};

// One login; the milliseconds to the first page painted (the moment the list's first
// paint with rows begins), or -1. Leaves the window open in `frame`.
long one_login(kemo::Desk& desk, bool probing, QPointer<kemo::MainFrame>& frame, Phases& phases) {
    kemo::LoginDialog dialog(desk.context(), QString(), 0);
    dialog.show();
    if (probing) {
        // As a user at a client that probes its servers: name and password only, the
        // server the probe answered first.
        for (auto [name, text] : {std::pair{"useredit", "demo"}, {"pwdedit", "demo123"}}) {
            qobject_cast<QLineEdit*>(dialog.control(QString::fromLatin1(name)))
                ->setText(QString::fromLatin1(text));
        }
    } else {
        kemo::type_in(dialog, QStringLiteral("demo"), QStringLiteral("demo123"));
    }
    QElapsedTimer clock;
    std::unique_ptr<PaintWatch> paint, any_paint, any_paint_done;
    QTimer rows_seen;
    rows_seen.setInterval(1);
    QObject::connect(&dialog, &kemo::LoginDialog::main_window_opening,
                     [&] { phases.answer_ms = clock.elapsed(); });
    QObject::connect(&dialog, &kemo::LoginDialog::main_window_opened, [&](QWidget* window) {
        phases.window_ms = clock.elapsed();
        frame = qobject_cast<kemo::MainFrame*>(window);
        if (frame == nullptr || frame->master() == nullptr) return;
        kemo::CMessageListUI* list = frame->master();
        paint = std::make_unique<PaintWatch>(
            list, [list] { return list->total() > 0; }, clock, PaintWatch::Moment::kBegins);
        any_paint = std::make_unique<PaintWatch>(
            frame, [] { return true; }, clock, PaintWatch::Moment::kBegins);
        any_paint_done = std::make_unique<PaintWatch>(
            list, [] { return true; }, clock, PaintWatch::Moment::kDone);
        QObject::connect(&rows_seen, &QTimer::timeout, list, [&, list] {
            if (list->total() == 0) return;
            phases.rows_ms = clock.elapsed();
            rows_seen.stop();
        });
        rows_seen.start();
    });
    clock.start();
    dialog.click(QStringLiteral("loginbtn"));
    if (!kemo::wait_until([&] { return paint != nullptr && paint->at_ms >= 0; }, 30000)) return -1;
    phases.first_paint_ms = any_paint->at_ms;
    phases.first_paint_done_ms = any_paint_done->at_ms;
    return static_cast<long>(paint->at_ms);
}

}  // namespace

int main(int argc, char** argv) {
    const ScriptArgs args = script_args(argc, argv, "[RUNS]", 7);
    MeasureApp app(argc, argv);

    Memory without_panel, with_panel;
    for (bool panel : {false, true}) {
        std::vector<long> times;
        std::vector<long> stage[6];
        for (int run = 0; run < args.count; ++run) {
            kemo::Desk desk(args.sotp, args.probe, args.probe != 0);
            // Probe answers arrive in the time a user takes to type (the real client
            // probes as it starts); the login path then takes the first that answered.
            if (args.probe != 0) QTest::qWait(200);
            aim_web(desk, args.http, panel);
            QPointer<kemo::MainFrame> frame;
            Phases phases;
            const long ms = one_login(desk, args.probe != 0, frame, phases);
            if (ms < 0 || frame == nullptr) return 1;
            times.push_back(ms);
            const long moments[] = {0,
                                    phases.answer_ms,
                                    phases.window_ms,
                                    phases.first_paint_ms,
                                    phases.first_paint_done_ms,
                                    std::clamp(phases.rows_ms, phases.first_paint_done_ms, ms),
                                    ms};
            for (int i = 0; i < 6; ++i) stage[i].push_back(moments[i + 1] - moments[i]);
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
        std::printf("%s: bound_ms=150 %s\n", panel ? "web_panel" : "no_panel",
                    median(times) < 150 ? "within" : "over");
        // Where the time goes, each stage's median: OPEN and the login on the wire (and
        // the account written before), the main window built from its layout with its
        // database reads and shown, the wait for its first paint, that paint (the skin's
        // picture scaled), the page of rows on the wire and dispatched (beyond the first
        // paint), their paint.
        static const char* const names[] = {"login_round_trips",           "window_construction",
                                            "until_first_paint",           "first_paint",
                                            "page_round_trip_after_paint", "rows_to_paint"};
        std::printf("%s: stages_ms", panel ? "web_panel" : "no_panel");
        for (int i = 0; i < 6; ++i) std::printf(" %s=%ld", names[i], median(stage[i]));
        std::printf("\n");
    }
    std::printf("no_panel: rss_self_kib=%ld pss_total_kib=%ld processes=%d\n",
                without_panel.rss_self, without_panel.pss_total, without_panel.processes);
    std::printf("web_panel: rss_self_kib=%ld pss_total_kib=%ld processes=%d\n", with_panel.rss_self,
                with_panel.pss_total, with_panel.processes);
    return 0;
}
