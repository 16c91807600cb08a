/*
 * Common start of the measuring programs: it prepares the web engine, turns arguments into
 * numbers, points a desk at a back end on loopback and logs in. Numbers go through atoi, so a word
 * that is none reads as 0.
 */
#include "measure_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/web/web_engine_setup.h"

namespace kemo::measure {

// The comma expression runs prepare_web_engine() while engine_prepared_ is initialized; that
// member is declared before app_, so this happens before the QApplication exists.
MeasureApp::MeasureApp(int& argc, char** argv)
    : engine_prepared_((prepare_web_engine(), true)), app_(argc, argv) {}

ScriptArgs script_args(int argc, char** argv, const char* more, int fallback) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOTP_PORT HTTP_PORT %s\n", argv[0], more);
        std::exit(2);
    }
    ScriptArgs args;
    args.sotp = static_cast<std::uint16_t>(std::atoi(argv[1]));
    args.http = static_cast<std::uint16_t>(std::atoi(argv[2]));
    args.count = argc > 3 ? std::atoi(argv[3]) : fallback;
    if (const char* probe = std::getenv("KEMO_MEASURE_PROBE_PORT"))
        args.probe = static_cast<std::uint16_t>(std::atoi(probe));
    return args;
}

int runs_arg(int argc, char** argv, int fallback) {
    // 0, a negative number or a non-number becomes 1.
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

void aim_web(Desk& desk, std::uint16_t http_port, bool left_panel) {
    desk.deployment.web_host = "127.0.0.1";
    desk.deployment.web_side_port = http_port;
    desk.deployment.web_left_panel = left_panel;
}

MainFrame* log_in_or_say(Desk& desk, const char* account) {
    MainFrame* frame = log_in(desk, account);
    if (frame == nullptr) std::fprintf(stderr, "login failed\n");
    return frame;
}

}  // namespace kemo::measure
