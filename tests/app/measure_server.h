#pragma once
// A reference server of the measuring program's own, in its process on free loopback
// ports, for figures that do not count the program's memory.
#include <cstdint>

#include "dev_server.h"
#include "window_fixture.h"

namespace kemo::measure {

// Starts with `history` generated notices (the same ones at every start); while it runs,
// the windows' messages go to `prompter` instead of blocking on message boxes.
class MeasureServer {
  public:
    explicit MeasureServer(int history);
    ~MeasureServer();
    MeasureServer(const MeasureServer&) = delete;
    MeasureServer& operator=(const MeasureServer&) = delete;

    std::uint16_t sotp_port() const { return server_.sotp_port(); }
    std::uint16_t probe_port() const { return server_.probe_port(); }
    InfoServer& info() { return server_.info(); }

    RecordingPrompter prompter;

  private:
    DevServer server_;
};

}  // namespace kemo::measure
