// Time from a click on the quick search ("stsearchbtn") to the first row of its result
// painted in the search list, and the time the search window takes to open (from the
// command to its first paint), through the real windows against a reference server of
// its own on loopback.
//
//   kemo_app_measure_search [RUNS]
//
// Prints every run, then the median and the 99th percentile of each figure.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dev_server.h"
#include "info_server.h"
#include "server_options.h"
#include "ui/list/message_list.h"
#include "ui/main/main_frame.h"
#include "ui/web/web_engine_setup.h"
#include "window_fixture.h"

namespace {

// Notes the end of the first paint for which `ready` holds.
class PaintWatch : public QObject {
  public:
    PaintWatch(QWidget* widget, std::function<bool()> ready, const QElapsedTimer& clock)
        : widget_(widget), ready_(std::move(ready)), clock_(clock) {
        widget_->installEventFilter(this);
    }
    ~PaintWatch() override {
        if (widget_ != nullptr) widget_->removeEventFilter(this);
    }
    qint64 at_ms = -1;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint || at_ms >= 0 || !ready_()) return false;
        // Painted here, within the paint the window system asked for, so that the time
        // includes the paint itself.
        widget_->removeEventFilter(this);
        QCoreApplication::sendEvent(widget_, event);
        at_ms = clock_.elapsed();
        return true;
    }

  private:
    QPointer<QWidget> widget_;
    std::function<bool()> ready_;
    const QElapsedTimer& clock_;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%s: median %.1f ms, 99th percentile %.1f ms, min %.1f, max %.1f (%zu runs)\n",
                what, percentile(ms, 0.5), percentile(ms, 0.99),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                ms.size());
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
    for (int i = 0; i < runs; ++i) {
        server.info().publish_as("", 1, "杭州", "杭州",
                                 "测速" + std::to_string(i) + "号 杭州到上海 钢材30吨",
                                 "13800000000");
    }
    int failed = 0;
    {
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
        if (frame == nullptr) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
        std::uint32_t tick = 100000;
        frame->set_tick_source([&] { return tick; });
        auto* edit = frame->findChild<QLineEdit*>(QStringLiteral("stsearchedt"));
        kemo::CMessageListUI* list = frame->search();
        QTest::qWait(500);
        std::vector<double> search_ms;
        for (int i = 0; i < runs; ++i) {
            tick += 5001;
            const std::string word = "测速" + std::to_string(i) + "号";
            edit->setText(QString::fromStdString(word));
            QElapsedTimer clock;
            PaintWatch watch(
                list,
                [&] {
                    // The newest line is the top row, the list's last slot.
                    kemo::CMessageElementUI* row =
                        list->total() > 0 ? list->row_at(list->total() - 1) : nullptr;
                    return row != nullptr && row->record.Message.find(word) != std::string::npos;
                },
                clock);
            clock.start();
            frame->click(QStringLiteral("stsearchbtn"));
            if (!kemo::wait_until([&] { return watch.at_ms >= 0; }, 5000)) {
                ++failed;
                continue;
            }
            search_ms.push_back(double(watch.at_ms));
            std::printf("search %d: %lld ms\n", i, static_cast<long long>(watch.at_ms));
        }
        std::vector<double> open_ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            QWidget* window = desk.context().navigator.open_search(frame, i % 3);
            PaintWatch watch(
                window, [] { return true; }, clock);
            if (!kemo::wait_until([&] { return watch.at_ms >= 0; }, 5000)) {
                ++failed;
            } else {
                open_ms.push_back(double(watch.at_ms));
                std::printf("open %d: %lld ms\n", i, static_cast<long long>(watch.at_ms));
            }
            window->close();
            kemo::wait_until(
                [&] { return desk.context().navigator.open_window("search", frame) == nullptr; });
        }
        if (!search_ms.empty()) report("quick search click to first result row painted", search_ms);
        if (!open_ms.empty()) report("search window: command to first paint", open_ms);
        delete frame;
    }
    kemo::set_prompter(nullptr);
    server.stop();
    return failed == 0 ? 0 : 1;
}
