/*
 * Lets a process measure itself: counts come from /proc/self, memory samples are reduced to means
 * over parts of the run, and queued calls time the event loop. Qt's message handler is a plain
 * function, so its stream is a file-wide pointer that LogFile opens and clears; hence one LogFile
 * at a time.
 */
#include "endurance_process.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "measure_stats.h"
#include "process_memory.h"
#include "window_fixture.h"

namespace kemo::endurance {

namespace {

int entries(const char* folder) {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

std::FILE* log_stream = nullptr;

void write_message(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const char* level = type == QtDebugMsg      ? "debug"
                        : type == QtInfoMsg     ? "info"
                        : type == QtWarningMsg  ? "warning"
                        : type == QtCriticalMsg ? "critical"
                                                : "fatal";
    if (log_stream != nullptr) {
        std::fprintf(log_stream, "%s: %s\n", level, qPrintable(text));
        // Flushed per message, so that errors(), which opens the file itself, finds the lines
        // written before it.
        std::fflush(log_stream);
    }
}

}  // namespace

ProcessCounts counts_now() {
    // The directory stream of /proc/self/fd is itself a descriptor while it is read.
    return {entries("/proc/self/task"), entries("/proc/self/fd") - 1};
}

ProcessCounts settled_counts(const ProcessCounts& baseline, int max_ms) {
    ProcessCounts now;
    wait_until(
        [&] {
            now = counts_now();
            return now.threads <= baseline.threads && now.fds <= baseline.fds;
        },
        max_ms);
    // These are the last poll's counts, also when the time ran out: the caller has to compare them
    // itself.
    return now;
}

void MemorySamples::add(std::int64_t at_ms) {
    samples_.emplace_back(at_ms, measure::own_status_kib("VmRSS:"));
}

// `from` and `to` are fractions of the last sample's time, so samples must be added in time order:
// with the last at 1,000,000 ms, 0.45 to 0.55 takes those from 450,000 to 550,000 ms. A part
// without samples yields the latest one.
double MemorySamples::mean_between(double from, double to) const {
    if (samples_.empty()) return 0;
    const double end = double(samples_.back().first);
    double sum = 0;
    int n = 0;
    for (const auto& [at, kib] : samples_) {
        if (at >= from * end && at <= to * end) {
            sum += double(kib);
            ++n;
        }
    }
    return n > 0 ? sum / n : double(samples_.back().second);
}

double MemorySamples::last_half_growth() const {
    const double middle = mean_between(0.45, 0.55);
    // 200 MiB in the middle and 210 at the end give 0.05; a middle of 0 gives 0 rather than a
    // division by it.
    return middle > 0 ? (mean_between(0.9, 1.0) - middle) / middle : 0;
}

void MemorySamples::print() const {
    if (samples_.empty()) return;
    long peak = 0;
    for (const auto& s : samples_) peak = std::max(peak, s.second);
    std::printf(
        "rss_MiB start=%.1f quarter=%.1f middle=%.1f three_quarters=%.1f end=%.1f peak=%.1f "
        "last_half_growth_percent=%.2f samples=%zu\n",
        samples_.front().second / 1024.0, mean_between(0.2, 0.3) / 1024.0,
        mean_between(0.45, 0.55) / 1024.0, mean_between(0.7, 0.8) / 1024.0,
        mean_between(0.9, 1.0) / 1024.0, peak / 1024.0, last_half_growth() * 100, samples_.size());
}

LogFile::LogFile(std::string path) : path_(std::move(path)) {
    log_stream = std::fopen(path_.c_str(), "a");
    qInstallMessageHandler(write_message);
}

LogFile::~LogFile() {
    qInstallMessageHandler(nullptr);
    if (log_stream != nullptr) std::fclose(log_stream);
    log_stream = nullptr;
}

int LogFile::errors() const {
    std::ifstream in(path_);
    // "error" counts anywhere in a line and in any case, the two levels only at its start, where
    // write_message puts them.
    const std::regex error("^(critical|fatal):|error", std::regex::icase);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, error)) ++n;
    }
    return n;
}

LoopAnswer loop_answer(QObject& target, int times) {
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        bool ran = false;
        double took = 0;
        clock.start();
        // Queued even on the target's own thread, where a direct call would run at once and skip
        // the event loop.
        QMetaObject::invokeMethod(
            &target,
            [&] {
                took = double(clock.nsecsElapsed()) / 1e6;
                ran = true;
            },
            Qt::QueuedConnection);
        if (!wait_until([&] { return ran; }, 5000)) return {};
        ms.push_back(took);
        QTest::qWait(10);
    }
    // Read before the median takes the vector over; max_element needs a non-empty one, so `times`
    // must be at least 1.
    const double slowest = *std::max_element(ms.begin(), ms.end());
    return {true, measure::median(std::move(ms)), slowest};
}

}  // namespace kemo::endurance
