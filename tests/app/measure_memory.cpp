// Memory of the client after a number of live notices: logs in to a running server as a
// real client would (login window, main window), has the server publish the notices,
// waits until the live list holds them and prints the process's resident memory.
//
//   kemo_app_measure_memory SOTP_PORT HTTP_PORT [NOTICES [ADMIN_TOKEN]]
#include <httplib.h>

#include <QTest>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "clientcomm/cgc_base_client.h"
#include "measure_fixture.h"
#include "process_memory.h"
#include "ui/list/message_element.h"
#include "ui/main/main_frame.h"
#include "ui/widgets/rich_label.h"

using namespace kemo::measure;

int main(int argc, char** argv) {
    const ScriptArgs args = script_args(argc, argv, "[NOTICES [ADMIN_TOKEN]]", 10000);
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
    QTest::qWait(500);
    const int before = frame->live_count();
    const long rss_before = own_status_kib("VmRSS:");

    std::atomic<int> published{0};
    std::thread publisher([&] {
        httplib::Client web("127.0.0.1", args.http);
        web.set_keep_alive(true);
        web.set_default_headers({{"X-Kemo-Admin-Token", admin_token}});
        for (int i = 0; i < notices; ++i) {
            std::string text = "杭州发往上海 整车 9.6米高栏 求车 第" + std::to_string(i) + "单";
            httplib::Params form{{"account", ""},  {"type", "1"},     {"city", "杭州"},
                                 {"from", "杭州"}, {"message", text}, {"phone", "13800138000"}};
            auto answer = web.Post("/admin/publish", form);
            if (answer && answer->status == 200) ++published;
        }
    });
    bool arrived =
        kemo::wait_until([&] { return frame->live_count() >= before + notices; }, 600000);
    publisher.join();
    QTest::qWait(500);
    std::printf("notices_published=%d notices_received=%d rows_alive=%ld\n", published.load(),
                frame->live_count() - before, kemo::CMessageElementUI::live_count());
    std::printf("rss_after_login_kib=%ld rss_after_notices_kib=%ld peak_kib=%ld\n", rss_before,
                own_status_kib("VmRSS:"), own_status_kib("VmHWM:"));
    delete frame;
    desk.client->stop();
    return arrived ? 0 : 1;
}
