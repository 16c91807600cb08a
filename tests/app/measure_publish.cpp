// Time from a click on "发布" in the publishing window to the notice arriving in the
// message handler of a second client that follows the city, through the real window and
// two session objects against a reference server of its own on loopback.
//
//   kemo_app_measure_publish [RUNS]
//
// The publisher ("quick", one second between publishes) runs on a clock of its own that
// each run moves past the interval, so no run waits for the throttle. Prints every run,
// then the median and the 99th percentile.
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "clientcomm/tick_clock.h"
#include "measure_fixture.h"
#include "measure_server.h"
#include "measure_stats.h"
#include "ui/main/main_frame.h"
#include "ui/send/send_dialog.h"

using namespace kemo::measure;

namespace {

using Clock = std::chrono::steady_clock;

class ManualClock : public kemo::TickClock {
  public:
    std::uint32_t now_ms() const override { return now.load(); }
    std::atomic<std::uint32_t> now{1'000'000};
};

// The follower's handler: when each live notice arrived (dispatch thread).
class ArrivalWatch : public kemo::CgcClientHandler {
  public:
    void on_message(const kemo::IResponse& m) override {
        if (m.get_sign() != kemo::sign::kLiveNotice) return;
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        arrived_.emplace(m.get_string("Message"), now);
    }
    bool arrived(const std::string& message, Clock::time_point& at) {
        std::lock_guard lock(mutex_);
        auto it = arrived_.find(message);
        if (it == arrived_.end()) return false;
        at = it->second;
        return true;
    }

  private:
    std::mutex mutex_;
    std::map<std::string, Clock::time_point> arrived_;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = runs_arg(argc, argv, 50);
    MeasureApp app(argc, argv);
    MeasureServer server(3000);
    kemo::RecordingPrompter& prompter = server.prompter;
    int failed = 0;
    {
        auto clock = std::make_shared<ManualClock>();
        kemo::Desk publisher(server.sotp_port(), server.probe_port());
        publisher.clock = clock;
        publisher.reconnect(server.sotp_port(), server.probe_port());
        kemo::Desk follower(server.sotp_port(), server.probe_port());
        std::unique_ptr<kemo::MainFrame> frame(log_in_or_say(publisher, "quick"));
        std::unique_ptr<kemo::MainFrame> other(log_in_or_say(follower, "demo2"));
        if (frame == nullptr || other == nullptr) return 1;
        ArrivalWatch watch;
        follower.client->add_handler(&watch);
        auto* dialog = new kemo::SendDialog(publisher.context(), frame.get(), 0);
        dialog->show();
        QTest::qWait(500);
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            clock->now += 1001;  // past the publishing interval
            // Let the last answer empty the box before the next text goes in.
            QTest::qWait(20);
            const std::string message = "测速发布" + std::to_string(i) + "号杭州到上海钢材30吨";
            dialog->compose_box(1)->setPlainText(QString::fromStdString(message));
            const Clock::time_point start = Clock::now();
            dialog->click(QStringLiteral("sendmsg1btn"));
            Clock::time_point at;
            if (!kemo::wait_until([&] { return watch.arrived(message, at); }, 5000)) {
                std::printf("run %d: no arrival (%s)\n", i,
                            prompter.shown.empty() ? "" : qPrintable(prompter.shown.back().text));
                ++failed;
                continue;
            }
            const double elapsed = std::chrono::duration<double, std::milli>(at - start).count();
            ms.push_back(elapsed);
            std::printf("run %d: %.2f ms\n", i, elapsed);
        }
        follower.client->remove_handler(&watch);
        delete dialog;
        report("click on 发布 to the notice in a second follower's handler", ms, 2);
    }
    return failed == 0 ? 0 : 1;
}
