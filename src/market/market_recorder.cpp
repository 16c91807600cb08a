#include "market/market_recorder.h"

#include <pthread.h>

#include "db/cppsqlite3_exception.h"

namespace kemo {

MarketRecorder::MarketRecorder(MarketStore& store, MarketRecorderOptions options, HourClock clock)
    : store_(store),
      options_(options),
      clock_(std::move(clock)),
      counter_(clock_(), options.limits),
      writer_([this](std::stop_token stop) { run(std::move(stop)); }) {}

MarketRecorder::~MarketRecorder() {
    writer_.request_stop();
    if (writer_.joinable()) writer_.join();
    write_pending();
}

MarketCounter::Result MarketRecorder::count(const InformationRecord& record, NoticeOrigin origin) {
    std::size_t waiting = 0;
    const MarketCounter::Result result = counter_.count(record, origin, &waiting);
    // Exactly one notice begins a batch and exactly one makes it full, whichever thread
    // counted it: the first starts the writer's interval, the last wakes it at once.
    if (result == MarketCounter::Result::taken &&
        (waiting == 1 || waiting == options_.flush_batch)) {
        {
            std::lock_guard lock(wake_mutex_);
            batch_begun_ = true;
            if (waiting == options_.flush_batch) wake_requested_ = true;
        }
        wake_.notify_one();
    }
    return result;
}

int MarketRecorder::merge_history(std::span<const InformationRecord> records) {
    for (const InformationRecord& r : records) counter_.count(r, NoticeOrigin::history);
    return flush();
}

int MarketRecorder::flush() { return write_pending(); }

std::uint64_t MarketRecorder::failed_writes() const {
    std::lock_guard lock(write_mutex_);
    return failed_writes_;
}

int MarketRecorder::write_pending() {
    std::lock_guard lock(write_mutex_);
    const MarketHour now = clock_();
    counter_.set_current_hour(now);
    counter_.take(batch_);
    int counted = 0;
    try {
        if (!batch_.empty()) counted = store_.add(batch_, now);
        // After the batch, so the size bound holds between writes; cheap when nothing
        // is due.
        store_.prune(now);
    } catch (const CppSQLite3Exception&) {
        ++failed_writes_;
    }
    batch_.clear();
    return counted;
}

void MarketRecorder::run(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "kemo-market");
    std::unique_lock lock(wake_mutex_);
    while (!stop.stop_requested()) {
        // Nothing waits: sleep until a notice is counted (no wake-ups while idle).
        wake_.wait(lock, stop, [this] { return batch_begun_; });
        if (stop.stop_requested()) break;
        // A batch has begun: written after the interval, or at once when it is full.
        wake_.wait_for(lock, stop, options_.flush_interval, [this] { return wake_requested_; });
        wake_requested_ = false;
        batch_begun_ = false;
        if (stop.stop_requested()) break;
        lock.unlock();
        write_pending();
        lock.lock();
    }
}

}  // namespace kemo
