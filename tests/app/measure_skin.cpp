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
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "measure_fixture.h"
#include "measure_server.h"
#include "measure_stats.h"
#include "ui/framework/program_style.h"
#include "ui/main/main_frame.h"
#include "ui/skins/skin_background.h"
#include "ui/skins/skin_install.h"
#include "ui/skins/skin_picture_loader.h"

using namespace kemo::measure;

int main(int argc, char** argv) {
    const int runs = runs_arg(argc, argv, 40);
    MeasureApp app(argc, argv);
    kemo::apply_program_style();
    MeasureServer server(200);
    int failed = 0;
    {
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        const auto folder = kemo::skin_folder(desk.context().data_folder);
        kemo::install_shipped_skins(folder);
        QPointer<kemo::MainFrame> frame = log_in_or_say(desk, "demo");
        if (frame == nullptr) return 1;
        frame->showNormal();
        frame->resize(1920, 1080);
        kemo::Navigator& navigator = desk.context().navigator;
        std::vector<QPointer<QWidget>> windows = {frame.data(), navigator.open_favorites(frame),
                                                  navigator.open_search(frame, 1),
                                                  navigator.open_about(frame)};
        QTest::qWait(300);
        std::vector<double> load_ms;
        for (int i = 0; i < runs; ++i) {
            load_ms.push_back(time_ms([&] {
                if (!kemo::load_skin(folder, 1 + i % 4)) ++failed;
            }));
        }
        std::vector<double> apply_ms;
        std::vector<double> step_ms;
        for (int i = 0; i < runs; ++i) {
            const int number = 1 + i % 4;
            bool applied = false;
            const double apply = time_ms([&] {
                applied = frame->apply_skin(number);
                if (!applied) return;
                // The new picture as the fade's third step draws it, in every window.
                if (auto* bg = kemo::SkinBackground::of(frame->control(QStringLiteral("bg")))) {
                    bg->set_picture(kemo::skin_picture_name(number));
                }
                for (const QPointer<QWidget>& window : windows) {
                    if (window != nullptr) window->repaint();
                }
            });
            if (!applied) {
                ++failed;
                continue;
            }
            apply_ms.push_back(apply);
            // One fade step: a new opacity, the main window repainted.
            step_ms.push_back(time_ms([&] {
                kemo::SkinBackground::of(frame->control(QStringLiteral("bg")))->set_opacity(205);
                frame->repaint();
            }));
            std::printf("skin %d: apply and repaint %.1f ms, fade step %.1f ms\n", number,
                        apply_ms.back(), step_ms.back());
            QTest::qWait(260);  // the fade's own four ticks
        }
        report("read and decode a 1920x1080 package (no window)", load_ms);
        report("apply a 1920x1080 skin, all four windows repainted", apply_ms);
        report("one cross-fade step, main window repainted", step_ms);
        for (const QPointer<QWidget>& window : windows) {
            if (window != nullptr && window != frame) window->close();
        }
        delete frame;
    }
    return failed == 0 ? 0 : 1;
}
