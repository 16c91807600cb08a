// Time to apply a skin package: the archive read, its 1920 x 1080 picture decoded and
// registered, the panels and every open window told, and all of them repainted (the main
// window, and the favourites, search and about windows open over it). The shipped
// packages are applied in turn through the real main window offscreen, against a
// reference server of its own on loopback; the window is 1920 x 1080 too, so the picture
// is scaled once for it. Also the cost of one cross-fade step's repaint.
//
//   kemo_app_measure_skin [RUNS]
//
// Prints every run, then the median and the 99th percentile of each figure.
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dev_server.h"
#include "server_options.h"
#include "ui/framework/program_style.h"
#include "ui/main/main_frame.h"
#include "ui/skins/skin_background.h"
#include "ui/skins/skin_install.h"
#include "ui/skins/skin_picture_loader.h"
#include "ui/web/web_engine_setup.h"
#include "window_fixture.h"

namespace {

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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    kemo::prepare_web_engine();
    QApplication app(argc, argv);
    kemo::apply_program_style();
    kemo::RecordingPrompter prompter;
    kemo::set_prompter(&prompter);
    kemo::ServerOptions options;
    options.sotp_port = 0;
    options.probe_port = 0;
    options.http_port = 0;
    options.history = 200;
    options.seed = 5;
    kemo::DevServer server(options);
    server.start();
    int failed = 0;
    {
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        const auto folder = kemo::skin_folder(desk.context().data_folder);
        kemo::install_shipped_skins(folder);
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
        if (frame == nullptr) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
        frame->showNormal();
        frame->resize(1920, 1080);
        kemo::Navigator& navigator = desk.context().navigator;
        std::vector<QPointer<QWidget>> windows = {frame.data(), navigator.open_favorites(frame),
                                                  navigator.open_search(frame, 1),
                                                  navigator.open_about(frame)};
        QTest::qWait(300);
        std::vector<double> load_ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (!kemo::load_skin(folder, 1 + i % 4)) ++failed;
            load_ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::vector<double> apply_ms;
        std::vector<double> step_ms;
        for (int i = 0; i < runs; ++i) {
            const int number = 1 + i % 4;
            QElapsedTimer clock;
            clock.start();
            if (!frame->apply_skin(number)) {
                ++failed;
                continue;
            }
            // The new picture as the fade's third step draws it, in every window.
            if (auto* bg = kemo::SkinBackground::of(frame->control(QStringLiteral("bg")))) {
                bg->set_picture(kemo::skin_picture_name(number));
            }
            for (const QPointer<QWidget>& window : windows) {
                if (window != nullptr) window->repaint();
            }
            apply_ms.push_back(clock.nsecsElapsed() / 1e6);
            // One fade step: a new opacity, the main window repainted.
            clock.restart();
            kemo::SkinBackground::of(frame->control(QStringLiteral("bg")))->set_opacity(205);
            frame->repaint();
            step_ms.push_back(clock.nsecsElapsed() / 1e6);
            std::printf("skin %d: apply and repaint %.1f ms, fade step %.1f ms\n", number,
                        apply_ms.back(), step_ms.back());
            QTest::qWait(260);  // the fade's own four ticks
        }
        report("read and decode a 1920x1080 package (no window)", load_ms);
        if (!apply_ms.empty()) {
            report("apply a 1920x1080 skin, all four windows repainted", apply_ms);
            report("one cross-fade step, main window repainted", step_ms);
        }
        for (const QPointer<QWidget>& window : windows) {
            if (window != nullptr && window != frame) window->close();
        }
        delete frame;
    }
    kemo::set_prompter(nullptr);
    server.stop();
    return failed == 0 ? 0 : 1;
}
