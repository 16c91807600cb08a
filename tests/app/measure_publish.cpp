// Time from a click on "发布" in the publishing window to the notice arriving in the
// message handler of a second client that follows the city, through the real window and
// two session objects against a reference server of its own on loopback.
//
//   kemo_app_measure_publish [RUNS]
//
// The publisher ("quick", one second between publishes) runs on a clock of its own that
// each run moves past the interval, so no run waits for the throttle. Prints every run,
// then the median and the 99th percentile.
#include <QApplication>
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
#include "dev_server.h"
#include "server_options.h"
#include "ui/main/main_frame.h"
#include "ui/send/send_dialog.h"
#include "ui/web/web_engine_setup.h"
#include "window_fixture.h"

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

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    kemo::prepare_web_engine();
    QApplication app(argc, argv);
    kemo::RecordingPrompter prompter;
    kemo::set_prompter(&prompter);
    kemo::ServerOptions options;
    options.sotp_port = 0;
    options.probe_port = 0;
    options.http_port = 0;
    options.history = 3000;
    options.seed = 5;
    kemo::DevServer server(options);
    server.start();
    int failed = 0;
    {
        auto clock = std::make_shared<ManualClock>();
        kemo::Desk publisher(server.sotp_port(), server.probe_port());
        publisher.clock = clock;
        publisher.reconnect(server.sotp_port(), server.probe_port());
        kemo::Desk follower(server.sotp_port(), server.probe_port());
        std::unique_ptr<kemo::MainFrame> frame(kemo::log_in(publisher, "quick"));
        std::unique_ptr<kemo::MainFrame> other(kemo::log_in(follower, "demo2"));
        if (frame == nullptr || other == nullptr) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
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
        if (!ms.empty()) {
            std::printf(
                "click on 发布 to the notice in a second follower's handler: median %.2f ms, "
                "99th percentile %.2f ms, min %.2f, max %.2f (%zu runs)\n",
                percentile(ms, 0.5), percentile(ms, 0.99), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), ms.size());
        }
    }
    kemo::set_prompter(nullptr);
    server.stop();
    return failed == 0 ? 0 : 1;
}
