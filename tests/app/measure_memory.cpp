// Memory of the client per live notice: logs in to a running server as a real client
// would (login window, main window), has the server publish generated notices into the
// followed city as fast as the client reads them, waits until the live list holds them,
// scrolls through the whole list as a user looking back over the day would (so every row
// has been painted and keeps what painting leaves in it) and reads the process's resident
// memory and the heap in use; twice, and prints what the rows of the second round cost.
//
//   kemo_app_measure_memory SOTP_PORT HTTP_PORT [NOTICES [ADMIN_TOKEN]]
#include <httplib.h>
#include <malloc.h>

#include <QTest>
#include <cstdio>
#include <string>

#include "clientcomm/cgc_base_client.h"
#include "measure_fixture.h"
#include "process_memory.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/main/main_frame.h"
#include "ui/widgets/rich_label.h"

using namespace kemo::measure;

namespace {

// Bytes the allocator has handed out and not had back (small blocks and mapped ones).
long long heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

struct Sample {
    long rss_kib;
    long long heap;
    long rows;
};

Sample sample() {
    return {own_status_kib("VmRSS:"), heap_in_use(), kemo::CMessageElementUI::live_count()};
}

void report(const char* moment, const Sample& before, const Sample& after) {
    const long rows = after.rows - before.rows;
    if (rows <= 0) return;
    std::printf("%s: rows=%ld heap_per_row_bytes=%lld rss_per_row_bytes=%ld bound_bytes=1024 %s\n",
                moment, rows, (after.heap - before.heap) / rows,
                (after.rss_kib - before.rss_kib) * 1024 / rows,
                (after.heap - before.heap) / rows <= 1024 ? "within" : "over");
}

}  // namespace

int main(int argc, char** argv) {
    const ScriptArgs args = script_args(argc, argv, "[NOTICES [ADMIN_TOKEN]]", 2000);
    const int notices = args.count;
    const std::string admin_token = argc > 4 ? argv[4] : "";
    MeasureApp app(argc, argv);
    // A real client's login, through the login window, against the server on loopback.
    kemo::Desk desk(args.sotp, 0);
    kemo::MainFrame* frame = kemo::log_in(desk, "demo");
    if (frame == nullptr) return 1;
    // The city's count has arrived once the city label names it.
    auto* city = qobject_cast<kemo::CRichLabel*>(frame->control("txtcurcitynotify"));
    if (city == nullptr ||
        !kemo::wait_until([&] { return city->text().contains(QStringLiteral("杭州(")); }, 20000)) {
        return 1;
    }
    QTest::qWait(2000);  // the side fetches settle
    kemo::CMessageListUI* list = frame->master();
    const int before_count = frame->live_count();
    const Sample before = sample();

    httplib::Client web("127.0.0.1", args.http);
    web.set_read_timeout(60, 0);
    web.set_default_headers({{"X-Kemo-Admin-Token", admin_token}});
    // One round: NOTICES published, taken, and every row on screen once, from the oldest
    // to the newest.
    const auto round = [&]() -> bool {
        const int count_before = frame->live_count();
        const auto flood = web.Post(
            "/admin/flood", httplib::Params{{"city", "杭州"}, {"count", std::to_string(notices)}});
        if (!flood || flood->status != 200) {
            std::fprintf(stderr, "the server refused the flood\n");
            return false;
        }
        // Under a flood the main window's mailbox may drop rows it cannot take in time
        // (the live list keeps only the newest anyway): done once the count stops growing.
        int last_count = -1;
        int still = 0;
        if (!kemo::wait_until(
                [&] {
                    QTest::qWait(250);
                    const int now = frame->live_count();
                    still = now == last_count && now > count_before ? still + 1 : 0;
                    last_count = now;
                    return still >= 8;
                },
                600000)) {
            return false;
        }
        // Rows beyond the list's bound are destroyed by its reclaim thread, a few at a time.
        kemo::wait_until([&] { return list->discard_pending() == 0; }, 300000);
        list->set_follow(false);
        for (int pos = 0; pos <= list->scroll_range(); pos += std::max(1, list->visible_count())) {
            list->set_scroll_pos(pos);
            list->repaint();
        }
        list->set_follow(true);
        list->repaint();
        QTest::qWait(500);
        std::printf("round: notices_published=%d notices_taken=%d\n", notices,
                    frame->live_count() - count_before);
        return true;
    };
    if (!round()) return 1;
    const Sample first = sample();
    if (!round()) return 1;
    const Sample second = sample();
    std::printf("rows_alive=%ld rss_after_login_kib=%ld rss_after_notices_kib=%ld peak_kib=%ld\n",
                second.rows, before.rss_kib, second.rss_kib, own_status_kib("VmHWM:"));
    // The first round also fills the caches a day fills once (glyphs of the characters
    // drawn, fonts, pictures); the second round's rows are what each further row costs.
    report("first_round_with_caches", before, first);
    report("per_row", first, second);
    delete frame;
    desk.client->stop();
    return 0;
}
