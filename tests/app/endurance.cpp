// A compressed trading day of one client against a reference server started apart
// (tests/app/endurance.sh starts both): logged in through the login window, it lives
// through floods of live notices into its city and two others, dropped connections,
// searches, publications with re-publishing, city and type changes and windows opened
// and closed, then checks what it received against what the server sent it, and its
// memory, threads, descriptors, log and event loop.
//
//   kemo_app_endurance SOTP_PORT PROBE_PORT HTTP_PORT ADMIN_TOKEN SECONDS LOG_FILE [SEED]
//
// Prints its figures as name=value lines and a line per failed check; ends with 1 when a
// check failed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "endurance_admin.h"
#include "endurance_day.h"
#include "endurance_process.h"
#include "endurance_received.h"
#include "measure_fixture.h"
#include "ui/framework/prompter.h"
#include "ui/main/main_frame.h"
#include "ui/navigator.h"
#include "ui/send/send_dialog.h"

using namespace kemo::measure;

namespace {

constexpr const char* kAccount = "quick";
// The floods in main go to these same three cities, so a city change moves to one that is sent
// live notices.
const char* const kCities[] = {"杭州", "宁波", "温州"};

// Clicks a city of 浙江 in the main window's tree.
bool choose_city(kemo::MainFrame& frame, const char* city) {
    // The recursive match can also find a top-level item of the same name; only an item with a
    // parent is taken as the city. False means that nothing was clicked.
    for (QTreeWidgetItem* item :
         frame.tree()->findItems(QString::fromUtf8(city), Qt::MatchExactly | Qt::MatchRecursive)) {
        if (item->parent() != nullptr) {
            frame.tree_item_clicked(item);
            return true;
        }
    }
    return false;
}

// Publishes through the publishing window, with re-publishing set while the account
// may keep another entry; whether the server took it (the box emptied).
bool publish(kemo::Desk& desk, kemo::MainFrame& frame, int number) {
    auto* dialog = qobject_cast<kemo::SendDialog*>(desk.context().navigator.open_send(&frame, 0));
    if (dialog == nullptr) return false;
    // The window may be deleted while events run below; the QPointer then turns null, where the
    // plain pointer would dangle.
    QPointer<kemo::SendDialog> alive(dialog);
    QTest::qWait(100);
    // With a maximum of 3, counts 0 to 2 still ask for re-publishing and a count of 3 publishes
    // without it.
    const bool resend = desk.client->resend_count() < std::size_t(desk.client->max_resend());
    dialog->choose(QStringLiteral("autosendinv1"), resend ? 1 : 0);
    QPlainTextEdit* box = dialog->compose_box(1);
    box->setPlainText(QStringLiteral("日常%1号 杭州到上海 钢材30吨").arg(number));
    dialog->click(QStringLiteral("sendmsg1btn"));
    // alive is tested first so that box, which came from the dialog, is not touched once the
    // dialog is gone. A dialog that has gone by itself counts as taken too.
    const bool taken =
        kemo::wait_until([&] { return !alive || box->toPlainText().isEmpty(); }, 5000);
    if (alive) dialog->close();
    // Closing may finish only after more events have run, so the plan goes on once the navigator
    // no longer knows a publishing window for this frame.
    kemo::wait_until(
        [&] { return desk.context().navigator.open_window("send", &frame) == nullptr; }, 5000);
    return taken;
}

// A quick search through the main window's search box.
void quick_search(kemo::MainFrame& frame, int number) {
    static const char* const kWords[] = {"钢材", "冷藏", "高栏", "求货", "零担"};
    if (auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("stsearchedt"))) {
        // Successive numbers walk through the five words and start again: 0 takes the first, 4 the
        // last and 5 the first.
        edit->setText(QString::fromUtf8(kWords[number % 5]));
        frame.click(QStringLiteral("stsearchbtn"));
    }
}

// Opens one of the secondary windows, lets it live a moment and closes it.
void open_and_close(kemo::Desk& desk, kemo::MainFrame& frame, int number) {
    kemo::Navigator& nav = desk.context().navigator;
    QWidget* window = nullptr;
    QString kind;
    // Three numbers in a row cover the three windows. kind is the name by which the wait below
    // asks the navigator whether that window is gone.
    switch (number % 3) {
        case 0:
            window = nav.open_search(&frame, number % 3);
            kind = QStringLiteral("search");
            break;
        case 1:
            window = nav.open_favorites(&frame);
            kind = QStringLiteral("favorites");
            break;
        default:
            window = nav.open_settings(&frame);
            kind = QStringLiteral("settings");
            break;
    }
    QTest::qWait(300);
    if (window != nullptr) window->close();
    kemo::wait_until([&] { return nav.open_window(kind, &frame) == nullptr; }, 5000);
}

}  // namespace

int main(int argc, char** argv) {
    // The seed is optional and so not counted here. Ending with 2 tells a wrong call from a run
    // that failed, which ends with 1.
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: %s SOTP_PORT PROBE_PORT HTTP_PORT ADMIN_TOKEN SECONDS LOG_FILE\n",
                     argv[0]);
        return 2;
    }
    const auto sotp = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const auto probe = static_cast<std::uint16_t>(std::atoi(argv[2]));
    const auto http = static_cast<std::uint16_t>(std::atoi(argv[3]));
    const std::string token = argv[4];
    // atoi gives 0 for text that is not a number, so such an argument runs the shortest day of 20
    // seconds, as does 5.
    const int seconds = std::max(20, std::atoi(argv[5]));
    kemo::endurance::LogFile log(argv[6]);
    MeasureApp app(argc, argv);
    kemo::RecordingPrompter prompter;
    kemo::set_prompter(&prompter);
    kemo::endurance::Admin admin(http, token);
    // The seed of an earlier day's plan (its plan_seed line) plays that day again.
    const std::uint32_t seed = argc > 7
                                   ? static_cast<std::uint32_t>(std::strtoul(argv[7], nullptr, 10))
                                   : std::random_device{}();
    const kemo::endurance::DayPlan plan = kemo::endurance::plan_day(seconds, seed);

    bool ok = true;
    // A failed check prints its line and clears ok, but the run goes on, so later checks still
    // report. Once false, ok never returns to true.
    auto check = [&](bool passed, const std::string& what) {
        if (!passed) std::printf("FAILED: %s\n", what.c_str());
        ok = ok && passed;
    };
    {
        kemo::Desk desk(sotp, probe);
        aim_web(desk, http, false);
        kemo::endurance::Received received;
        // Added before the login so that notices arriving right after it are counted. It must be
        // removed again before this block ends, because received is destroyed before desk.
        desk.client->add_handler(&received);
        std::unique_ptr<kemo::MainFrame> frame(log_in_or_say(desk, kAccount));
        if (frame == nullptr) {
            desk.client->remove_handler(&received);
            return 1;
        }
        // The comparison at the end reads this record, so received notices could not be checked
        // against anything if the watch did not start.
        check(admin.post("/admin/watch", {{"account", kAccount}}).isMember("watching"),
              "the server records the session's notices");
        // The counts after login, once the windows' first fetches have settled.
        QTest::qWait(3000);
        // The baseline is taken after login, not at program start, so that the threads and
        // descriptors a logged-in client keeps are part of it. The closing checks compare against
        // these counts.
        const kemo::endurance::ProcessCounts at_login = kemo::endurance::counts_now();
        kemo::endurance::MemorySamples memory;

        QElapsedTimer clock;
        clock.start();
        int drops = 0, drops_in_waves = 0, drops_reached = 0, searches = 0, published = 0,
            taken = 0, cities = 0, types = 0, windows = 0, floods = 0;
        std::int64_t flooded = 0;
        std::size_t next = 0;
        int drops_waiting = 0;  // due, waiting for a wave to run
        // Each request counts in drops, but only one that the server answers with exactly one
        // session counts as reached. A drop that comes while the client is still reconnecting can
        // therefore raise the first figure and not the second.
        auto drop = [&](bool in_wave) {
            ++drops;
            if (in_wave) ++drops_in_waves;
            if (admin.post("/admin/drop", {{"account", kAccount}})["sessions"].asInt() == 1)
                ++drops_reached;
        };
        QElapsedTimer wave_check;
        wave_check.start();
        // Starting at -1000 makes the first pass take a sample at once: at 0 ms the difference is
        // already 1000.
        std::int64_t last_sample = -1000;
        while (clock.elapsed() < std::int64_t(seconds) * 1000) {
            const std::int64_t now = clock.elapsed();
            if (now - last_sample >= 1000) {
                last_sample = now;
                memory.add(now);
                // The next wave when its moment came and the last one has been published.
                if (floods < int(plan.waves.size()) && plan.waves[floods].at_ms <= now &&
                    admin.stat("flood_left") == 0) {
                    const kemo::endurance::Wave wave = plan.waves[floods];
                    if (wave.count > 0 &&
                        admin
                            .post("/admin/flood", {{"cities", "杭州,宁波,温州"},
                                                   {"count", std::to_string(wave.count)},
                                                   {"rate", std::to_string(wave.rate)}})
                            .isMember("flood")) {
                        // The counters move only when the server accepted the wave. After a
                        // refused or unanswered request the same wave is tried again at the next
                        // one-second sample.
                        flooded += wave.count;
                        ++floods;
                    }
                }
            }
            // While a drop waits, the server is asked about every 200 ms instead of on each 20 ms
            // pass. One check releases one drop, so two waiting drops do not fall together.
            if (drops_waiting > 0 && wave_check.elapsed() >= 200) {
                wave_check.restart();
                if (admin.stat("flood_left") > 0) {
                    --drops_waiting;
                    drop(true);
                }
            }
            // Catches up on whatever came due during the last pass, as publishing or opening a
            // window can take far longer than 20 ms. With now at 5000, actions at 4990 and 5000
            // run in order and one at 5010 waits for a later pass.
            while (next < plan.actions.size() && plan.actions[next].at_ms <= now) {
                const kemo::endurance::Action a = plan.actions[next++];
                switch (a.kind) {
                    case kemo::endurance::ActionKind::Drop:
                        // A plain drop does not wait for a wave, but it can still fall into one,
                        // and then it is counted as such.
                        drop(admin.stat("flood_left") > 0);
                        break;
                    case kemo::endurance::ActionKind::DropInWave:
                        ++drops_waiting;
                        break;
                    case kemo::endurance::ActionKind::Search:
                        quick_search(*frame, searches++);
                        break;
                    case kemo::endurance::ActionKind::Publish:
                        // published counts the attempts and numbers their texts; taken counts only
                        // those that publish reported as accepted.
                        if (publish(desk, *frame, published++)) ++taken;
                        break;
                    case kemo::endurance::ActionKind::City:
                        // The counter is raised before it is used, so the first change goes to the
                        // second city, then the third, then the first.
                        choose_city(*frame, kCities[++cities % 3]);
                        break;
                    case kemo::endurance::ActionKind::Type: {
                        static const char* const kTypes[] = {"menu_goodmsg", "menu_carmsg",
                                                             "menu_allmsg"};
                        frame->click(QString::fromLatin1(kTypes[types++ % 3]));
                        break;
                    }
                    case kemo::endurance::ActionKind::Window:
                        open_and_close(desk, *frame, windows++);
                        break;
                }
            }
            // Runs the event loop, without which the client could not handle its sockets, timers
            // and windows between passes.
            QTest::qWait(20);
        }
        // Drops still waiting for a wave, the rest of the last wave, then the client's quiet.
        for (; drops_waiting > 0; --drops_waiting) drop(admin.stat("flood_left") > 0);
        // The order matters from here on: the flood must have ended and the client be logged in
        // again after the last drop before quiet on its side means that nothing more is coming. A
        // failed request gives -1 and so does not end either wait early.
        kemo::wait_until([&] { return admin.stat("flood_left") == 0; }, 120000);
        kemo::wait_until([&] { return admin.stat("logged_in") == 1; }, 30000);
        received.wait_quiet(3000, 60000);
        memory.add(clock.elapsed());

        // Fetched only after the quiet, so the server's record is complete when it is compared
        // with what the client received.
        const Json::Value record = admin.get("/admin/deliveries");
        const kemo::endurance::Comparison cmp = received.compare(record["live"]);
        // The counts are taken against the login baseline with time to settle, since threads and
        // descriptors from the last reconnections may take a while to go.
        const kemo::endurance::ProcessCounts at_end =
            kemo::endurance::settled_counts(at_login, 60000);
        const kemo::endurance::LoopAnswer loop = kemo::endurance::loop_answer(*frame, 50);

        std::printf("plan_seed=%u\n", seed);
        std::printf("seconds=%d notices_flooded=%lld waves=%d published_by_server=%llu\n", seconds,
                    static_cast<long long>(flooded), floods,
                    static_cast<unsigned long long>(record["published"].asUInt64()));
        std::printf(
            "drops=%d drops_during_a_wave=%d drops_reaching_the_session=%d searches=%d "
            "publications=%d publications_taken=%d city_changes=%d type_changes=%d windows=%d\n",
            drops, drops_in_waves, drops_reached, searches, published, taken, cities, types,
            windows);
        std::printf(
            "sent_to_session=%zu received_live=%zu received_history=%zu missing=%zu "
            "first_missing=%d\n",
            cmp.sent, received.live_count(), received.history_count(), cmp.missing,
            cmp.first_missing);
        memory.print();
        std::printf("threads_after_login=%d threads_at_end=%d fds_after_login=%d fds_at_end=%d\n",
                    at_login.threads, at_end.threads, at_login.fds, at_end.fds);
        std::printf("event_loop_round_trip_ms median=%.3f max=%.3f (one frame: 16.7)\n",
                    loop.median_ms, loop.max_ms);
        // Messages shown to the user are listed for the reader but do not fail the run by
        // themselves; errors in the log do.
        std::printf("log_errors=%d messages_shown=%zu\n", log.errors(), prompter.shown.size());
        for (const kemo::Shown& s : prompter.shown)
            std::printf("shown: %s: %s\n", qPrintable(s.caption), qPrintable(s.text));

        // Without this, a run in which the server sent nothing would pass the next check with 0
        // missing out of 0.
        check(cmp.sent > 0, "the server sent the session live notices");
        check(cmp.missing == 0, "every notice sent while connected reached the client");
        // Likewise, the notices are only tested across reconnections if at least one drop hit a
        // live session.
        check(drops_reached > 0, "dropped connections reached the session");
        // A server that does not answer gives -1 and fails this check as well.
        check(admin.stat("closed_for_misbehaviour") == 0, "the server closed no slow reader");
        check(memory.last_half_growth() < 0.05, "resident memory reached a plateau");
        // Fewer threads or descriptors than after login are fine; only growth fails.
        check(at_end.threads <= at_login.threads, "threads back to their count after login");
        check(at_end.fds <= at_login.fds, "descriptors back to their count after login");
        check(log.errors() == 0, "no error in the log");
        check(loop.answered, "the window answers");
        desk.client->remove_handler(&received);
    }
    // The prompter is a local of main, so its registration is cleared before it is destroyed, and
    // after the block above has taken down the windows and the client.
    kemo::set_prompter(nullptr);
    std::printf("%s\n", ok ? "all checks passed" : "some checks failed");
    return ok ? 0 : 1;
}
