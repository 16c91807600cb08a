#pragma once
// What the endurance run watches of its own process: threads and open descriptors,
// resident memory over the day, the log file and how fast the event loop answers.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QObject;

namespace kemo::endurance {

struct ProcessCounts {
    int threads = 0;  // entries of /proc/self/task
    int fds = 0;      // entries of /proc/self/fd
};
ProcessCounts counts_now();
// Runs the event loop until both counts are at most `baseline`'s (threads of a pool end
// when idle), at most `max_ms`; the counts then.
ProcessCounts settled_counts(const ProcessCounts& baseline, int max_ms);

// VmRSS samples over the run.
class MemorySamples {
  public:
    void add(std::int64_t at_ms);
    // The growth from the middle of the run (the mean of the samples between 45 % and
    // 55 % of it) to its end (the mean of the last tenth), as a fraction.
    double last_half_growth() const;
    void print() const;

  private:
    double mean_between(double from, double to) const;
    std::vector<std::pair<std::int64_t, long>> samples_;  // milliseconds, KiB
};

// The program's Qt messages, appended to the file that also takes its standard error.
class LogFile {
  public:
    explicit LogFile(std::string path);
    ~LogFile();
    // Lines of the file at critical or fatal level, or that speak of an error.
    int errors() const;

  private:
    std::string path_;
};

struct LoopAnswer {
    bool answered = false;
    double median_ms = 0, max_ms = 0;
};
// Posts `times` calls to `target` through the event loop, one after the other, and times
// each from its posting to its run.
LoopAnswer loop_answer(QObject& target, int times);

}  // namespace kemo::endurance
