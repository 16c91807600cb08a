#pragma once
// What every measuring program shares: its application, its arguments, and a client's
// world aimed at a reference server's web back end.
#include <QApplication>
#include <cstdint>

#include "window_fixture.h"

namespace kemo::measure {

// The measuring program's application, with the web engine prepared before it as the
// client prepares it.
class MeasureApp {
  public:
    MeasureApp(int& argc, char** argv);

  private:
    bool engine_prepared_;
    QApplication app_;
};

// The arguments of a program that a script runs against the reference server it started:
// SOTP_PORT HTTP_PORT [COUNT ...].
struct ScriptArgs {
    std::uint16_t sotp = 0;
    std::uint16_t http = 0;
    int count = 0;  // runs or notices: the third argument, or the program's own default
    // The server's probe port (KEMO_MEASURE_PROBE_PORT), 0 when the script gave none.
    std::uint16_t probe = 0;
};

// Reads them, `fallback` for a missing COUNT; with fewer than two, prints the usage
// ("PROGRAM SOTP_PORT HTTP_PORT" and `more`) and ends the program with 2.
ScriptArgs script_args(int argc, char** argv, const char* more, int fallback);

// The number of runs of a program with a server of its own: its first argument (at
// least 1), or `fallback`.
int runs_arg(int argc, char** argv, int fallback);

// The desk's web side aimed at the reference back end on `http_port`, the left web panel
// shown or not.
void aim_web(Desk& desk, std::uint16_t http_port, bool left_panel);

// Logs `account` in through the login window (kemo::log_in); says so on the standard
// error when that fails.
MainFrame* log_in_or_say(Desk& desk, const char* account);

}  // namespace kemo::measure
