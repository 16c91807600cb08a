// Live notices on the real main window against a reference server of its own on loopback
// ("demo", following 杭州):
//
//   kemo_app_measure_live_paint [NOTICES] [INTERVAL_MS] [BURST_SECONDS] [BURST_RATE]
//
// 1. NOTICES notices (default 60), one every INTERVAL_MS (default 1000): the time from the
//    server's publish call to the end of the first paint of "Master" whose newest row is
//    that notice.
// 2. A burst of BURST_RATE notices a second (default 1000) for BURST_SECONDS (default 5):
//    the paints of "Master" per display frame (the screen's refresh interval), and the lag
//    from a notice's arrival at the window to the first paint that shows it (or a newer
//    one) as its newest row.
//
// Both clocks are this process's steady clock. Prints each figure against its bound.
#include <QEvent>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/i_client.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "info_server.h"
#include "measure_fixture.h"
#include "measure_server.h"
#include "measure_stats.h"
#include "ui/framework/app_event.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_codes.h"

using namespace kemo::measure;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

const std::string kPrefix = "测帧";
constexpr long kBurstBase = 1'000'000;  // burst notices are numbered from here

std::string notice_text(long number) {
    return kPrefix + std::to_string(number) + "号 杭州到上海 钢材30吨";
}

// The number of a notice of this program, or -1.
long notice_number(const std::string& message) {
    if (message.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
    return std::strtol(message.c_str() + kPrefix.size(), nullptr, 10);
}

struct Paint {
    std::int64_t begin_us = 0;
    std::int64_t end_us = 0;
    long newest = -1;    // the notice in the top row, when the top row is shown
    bool whole = false;  // the paint covered all the rows
};

// Every paint of the list, timed around the list's own paint, with the notice on top.
class PaintLog : public QObject {
  public:
    explicit PaintLog(kemo::CMessageListUI* list) : list_(list) { list_->installEventFilter(this); }
    ~PaintLog() override {
        if (list_ != nullptr) list_->removeEventFilter(this);
    }
    std::vector<Paint> paints;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_) return false;
        Paint paint;
        if (list_->first_visible() == 0 && list_->slot_count() > 0) {
            if (kemo::CMessageElementUI* top = list_->row_at(list_->slot_count() - 1))
                paint.newest = notice_number(top->record.Message);
        }
        const auto* paint_event = static_cast<QPaintEvent*>(event);
        paint.whole = (QRegion(list_->row_area()) - paint_event->region()).isEmpty();
        if (!paint.whole) paint.newest = -1;  // the top row was not painted
        inside_ = true;
        paint.begin_us = now_us();
        QCoreApplication::sendEvent(list_, event);
        paint.end_us = now_us();
        inside_ = false;
        paints.push_back(paint);
        return true;
    }

  private:
    QPointer<kemo::CMessageListUI> list_;
    bool inside_ = false;
};

// When each live notice reaches the window (the event that appends it to "Master").
class ArrivalLog : public QObject {
  public:
    explicit ArrivalLog(QObject* window) : window_(window) { window_->installEventFilter(this); }
    ~ArrivalLog() override {
        if (window_ != nullptr) window_->removeEventFilter(this);
    }
    std::vector<std::pair<long, std::int64_t>> arrivals;  // notice, time

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != kemo::AppEvent::type()) return false;
        auto* app = static_cast<kemo::AppEvent*>(event);
        if (app->code() != kemo::main_code::kAppendLive || app->value() == 0) return false;
        const auto* row = reinterpret_cast<const kemo::CMessageElementUI*>(app->value());
        arrivals.emplace_back(notice_number(row->record.Message), now_us());
        return false;
    }

  private:
    QPointer<QObject> window_;
};

// When each live notice reaches the session object's handlers (its dispatch thread).
class DispatchLog : public kemo::CgcClientHandler {
  public:
    void on_message(const kemo::IResponse& m) override {
        if (m.get_sign() != kemo::sign::kLiveNotice) return;
        const std::int64_t at = now_us();
        std::lock_guard lock(mutex_);
        arrivals_[notice_number(m.get_string("Message"))] = at;
    }
    std::int64_t at(long number) {
        std::lock_guard lock(mutex_);
        auto it = arrivals_.find(number);
        return it == arrivals_.end() ? -1 : it->second;
    }

  private:
    std::mutex mutex_;
    std::map<long, std::int64_t> arrivals_;
};

// Publishes `count` notices numbered from `first`, `per_second` a second, on a thread of
// its own; the time of each publish call.
class Publisher {
  public:
    Publisher(kemo::InfoServer& server, long first, int count, double per_second)
        : times_us(std::size_t(count), 0) {
        thread_ = std::thread([this, &server, first, count, per_second] {
            const auto start = Clock::now();
            for (int i = 0; i < count; ++i) {
                std::this_thread::sleep_until(
                    start + std::chrono::microseconds(std::llround(i * 1e6 / per_second)));
                times_us[std::size_t(i)] = now_us();
                server.publish_as("", 1, "杭州", "杭州", notice_text(first + i), "13800000000");
                done.store(i + 1);
            }
        });
    }
    ~Publisher() { thread_.join(); }
    std::vector<std::int64_t> times_us;
    std::atomic<int> done{0};

  private:
    std::thread thread_;
};

// The first paint that began at or after `at_us` with notice `number` or a newer one on top.
const Paint* first_showing(const std::vector<Paint>& paints, long number, std::int64_t at_us) {
    for (const Paint& p : paints) {
        if (p.begin_us >= at_us && p.newest >= number) return &p;
    }
    return nullptr;
}

// Runs the event loop (as the client does: QTest::qWait would sleep between its passes and
// delay every event) until `done` holds or `ms` have passed.
bool run_until(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(50);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}

const char* verdict(bool ok) { return ok ? "within" : "OVER"; }

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    const int notices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int interval_ms = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const int burst_seconds = argc > 3 ? std::max(0, std::atoi(argv[3])) : 5;
    const int burst_rate = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1000;
    MeasureApp app(argc, argv);
    MeasureServer server(3000);
    int failed = 0;
    {
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        QPointer<kemo::MainFrame> frame = log_in_or_say(desk, "demo");
        if (frame == nullptr) return 1;
        kemo::CMessageListUI* list = frame->master();
        run_until([] { return false; }, 1000);
        const double hz = list->screen() != nullptr ? list->screen()->refreshRate() : 60.0;
        const double frame_ms = 1000.0 / (hz > 0 ? hz : 60.0);
        std::printf("screen refresh rate %.2f Hz: one frame is %.2f ms\n", hz, frame_ms);

        // 1. One notice every interval: publish call to the end of the paint showing it.
        {
            PaintLog paints(list);
            ArrivalLog arrivals(frame);
            DispatchLog dispatched;
            desk.client->add_handler(&dispatched);
            Publisher publisher(server.info(), 0, notices, 1000.0 / interval_ms);
            run_until([&] { return publisher.done.load() == notices; },
                      notices * interval_ms + 10'000);
            run_until([] { return false; }, 200);
            desk.client->remove_handler(&dispatched);
            std::vector<double> ms, to_window, to_dispatch, to_paint, painting;
            for (int i = 0; i < publisher.done.load(); ++i) {
                const std::int64_t published = publisher.times_us[std::size_t(i)];
                const Paint* p = first_showing(paints.paints, i, published);
                if (p == nullptr) {
                    std::printf("notice %d: never painted\n", i);
                    ++failed;
                    continue;
                }
                ms.push_back(double(p->end_us - published) / 1000.0);
                painting.push_back(double(p->end_us - p->begin_us) / 1000.0);
                const std::int64_t dispatch_at = dispatched.at(i);
                if (dispatch_at >= 0)
                    to_dispatch.push_back(double(dispatch_at - published) / 1000.0);
                for (const auto& [number, at] : arrivals.arrivals) {
                    if (number != i) continue;
                    to_window.push_back(double(at - published) / 1000.0);
                    to_paint.push_back(double(p->begin_us - at) / 1000.0);
                }
            }
            std::printf("one notice every %d ms:\n", interval_ms);
            report("  publish call to the end of the paint of \"Master\" showing it", ms, 2);
            report("    publish call to the session's dispatch thread", to_dispatch, 2);
            report("    publish call to the window (through the mailbox)", to_window, 2);
            report("    window to the paint's beginning", to_paint, 2);
            report("    the paint", painting, 2);
            const double mid = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
            std::printf(
                "  median %.2f ms (bound 5 ms: %s), 99th percentile %.2f ms (bound 16 ms: %s)\n",
                mid, verdict(mid < 5.0), p99, verdict(p99 < 16.0));
        }

        // 2. A burst: paints per frame, and how far the newest row lags behind.
        if (burst_seconds > 0) {
            const int count = burst_seconds * burst_rate;
            PaintLog paints(list);
            ArrivalLog arrivals(frame);
            const std::int64_t start_us = now_us();
            std::int64_t end_us = 0;
            {
                Publisher publisher(server.info(), kBurstBase, count, burst_rate);
                run_until([&] { return publisher.done.load() == count; },
                          burst_seconds * 1000 + 30'000);
                end_us = now_us();
            }
            // The last notices reach the window and are painted.
            run_until(
                [&] {
                    return !paints.paints.empty() &&
                           paints.paints.back().newest == kBurstBase + count - 1;
                },
                5000);
            const std::int64_t frame_us = std::llround(frame_ms * 1000.0);
            std::vector<std::int64_t> begins;
            std::size_t partial = 0;
            for (const Paint& p : paints.paints) {
                if (p.begin_us < start_us) continue;
                begins.push_back(p.begin_us);
                if (!p.whole) ++partial;
            }
            // The most paints that began within any one frame interval.
            std::size_t most = 0;
            for (std::size_t i = 0; i < begins.size(); ++i) {
                std::size_t j = i;
                while (j < begins.size() && begins[j] - begins[i] < frame_us) ++j;
                most = std::max(most, j - i);
            }
            std::int64_t least_gap = -1;
            for (std::size_t i = 1; i < begins.size(); ++i) {
                const std::int64_t gap = begins[i] - begins[i - 1];
                if (least_gap < 0 || gap < least_gap) least_gap = gap;
            }
            std::vector<double> lag_begin, lag_end;
            int unpainted = 0;
            for (const auto& [number, at] : arrivals.arrivals) {
                if (number < kBurstBase) continue;
                const Paint* p = first_showing(paints.paints, number, at);
                if (p == nullptr) {
                    ++unpainted;
                    continue;
                }
                lag_begin.push_back(double(p->begin_us - at) / 1000.0);
                lag_end.push_back(double(p->end_us - at) / 1000.0);
            }
            const double seconds = double(end_us - start_us) / 1e6;
            std::printf(
                "burst of %d notices a second for %d s (%zu reached the window, %d never "
                "shown on top):\n",
                burst_rate, burst_seconds, lag_begin.size() + std::size_t(unpainted), unpainted);
            std::printf(
                "  %zu paints of \"Master\" in %.2f s (%.1f a second; %zu of a part of "
                "it)\n",
                begins.size(), seconds, double(begins.size()) / seconds, partial);
            std::printf(
                "  paints within one frame (%.2f ms): max %zu (bound 1: %s); shortest gap "
                "between paints %.2f ms\n",
                frame_ms, most, verdict(most <= 1), double(least_gap) / 1000.0);
            const double max_begin =
                lag_begin.empty() ? -1 : *std::max_element(lag_begin.begin(), lag_begin.end());
            const double max_end =
                lag_end.empty() ? -1 : *std::max_element(lag_end.begin(), lag_end.end());
            std::printf(
                "  arrival at the window to the paint showing it, as it begins: max %.2f "
                "ms, 99th percentile %.2f ms, median %.2f ms (bound one frame, %.2f ms: "
                "%s)\n",
                max_begin, percentile(lag_begin, 0.99), percentile(lag_begin, 0.5), frame_ms,
                verdict(max_begin <= frame_ms));
            std::printf(
                "  arrival at the window to the end of that paint: max %.2f ms, 99th "
                "percentile %.2f ms, median %.2f ms\n",
                max_end, percentile(lag_end, 0.99), percentile(lag_end, 0.5));
        }
        std::printf("load average %s\n", load_average().c_str());
        delete frame;
    }
    return failed == 0 ? 0 : 1;
}
