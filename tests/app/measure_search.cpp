// Time from a click on the quick search ("stsearchbtn") to the first row of its result
// painted in the search list, and the time the search window takes to open (from the
// command to its first paint), through the real windows against a reference server of
// its own on loopback.
//
//   kemo_app_measure_search [RUNS]
//
// Prints every run, then the median and the 99th percentile of each figure.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "info_server.h"
#include "measure_fixture.h"
#include "measure_server.h"
#include "measure_stats.h"
#include "paint_watch.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/main/main_frame.h"

using namespace kemo::measure;

int main(int argc, char** argv) {
    const int runs = runs_arg(argc, argv, 50);
    MeasureApp app(argc, argv);
    MeasureServer server(3000);
    for (int i = 0; i < runs; ++i) {
        server.info().publish_as("", 1, "杭州", "杭州",
                                 "测速" + std::to_string(i) + "号 杭州到上海 钢材30吨",
                                 "13800000000");
    }
    int failed = 0;
    {
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        QPointer<kemo::MainFrame> frame = log_in_or_say(desk, "demo");
        if (frame == nullptr) return 1;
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
        report("quick search click to first result row painted", search_ms);
        report("search window: command to first paint", open_ms);
        delete frame;
    }
    return failed == 0 ? 0 : 1;
}
