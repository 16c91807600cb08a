#pragma once
// The market figures on disk: counted notices per city, lane, hour and TypeID, kept for
// the current day and the 30 days before it, within a size bound.
//
// The file is "KemoMarket.db" in the folder of the main database file, opened with the
// main file's passphrase and procedure (db/encrypted_database.h): a file that cannot be
// read with the passphrase, or that is not a market file, is moved aside as
// "KemoMarket.db.<time>.kept" and a new one takes its place.
//
// Size bound: after pruning, while the pages in use exceed `max_bytes` (32 MiB unless
// told otherwise; about 600,000 notices), the oldest day goes, and from the current day
// the oldest hours, never the current hour; hours older than what was removed are no
// longer accepted. The space goes back to the file system (incremental auto-vacuum).
//
// Threads: every member may be called from any thread; one lock serialises them. The
// writer (MarketRecorder) writes a batch at a time, so a query waits at most for one
// batch. All statements bind their values.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "db/cppsqlite3_db.h"
#include "db/encrypted_database.h"
#include "market/market_counter.h"
#include "market/market_figures.h"

namespace kemo {

struct MarketStoreOptions {
    int kept_days = 30;
    std::uint64_t max_bytes = 32ull << 20;
    EncryptedOpenOptions open;
};

class MarketStore {
  public:
    static constexpr std::string_view kFileName = "KemoMarket.db";
    // The market file beside a main database file.
    static std::filesystem::path path_beside(const std::filesystem::path& main_database);

    explicit MarketStore(MarketStoreOptions options = {});

    // Opens (or creates) the market file with the passphrase.
    EncryptedOpenOutcome open(const std::filesystem::path& file, std::string_view passphrase);
    // A store in memory only (kemo-cli): nothing is written to disk.
    void open_in_memory();
    bool is_open() const;
    void close();

    // Counts every notice of `batch` that was not counted before (by GlobalID, or as a
    // re-publication) and falls within the kept hours at `current`, all in one
    // transaction. Returns the number counted.
    int add(std::span<const CountedNotice> batch, MarketHour current);

    // Removes the hours before the kept days, then applies the size bound.
    void prune(MarketHour current);
    // Pages in use, in bytes.
    std::uint64_t used_bytes();
    // The oldest hour accepted at `current` (kept days and size bound).
    MarketHour first_accepted_hour(MarketHour current);

    // `count` hours of a city ending with `last`, oldest first, each with the same hour
    // of the day before.
    std::vector<MarketPeriod> hours(std::string_view city, MarketHour last, int count);
    // `count` days ending with `last`, oldest first, each with the day before.
    std::vector<MarketPeriod> days(std::string_view city, MarketDay last, int count);
    // The city's figures over the hours first..last.
    MarketCounts totals(std::string_view city, MarketHour first, MarketHour last);
    // The busiest lanes that start or end in the city over the hours first..last: most
    // notices (cargo and trucks) first, then more cargo, then by name.
    std::vector<LaneFigures> busiest_lanes(std::string_view city, MarketHour first, MarketHour last,
                                           std::size_t limit = 10);

    // The market window's figures: 24 hours, 30 days and ten lanes up to `current`.
    MarketView view(std::string_view city, MarketHour current);

  private:
    struct HourTally;
    std::vector<HourTally> tally(std::string_view city, MarketHour first, MarketHour last);
    MarketHour floor_hour();
    void delete_before(MarketHour hour);
    std::uint64_t used_bytes_locked();

    const MarketStoreOptions options_;
    mutable std::mutex mutex_;
    CppSQLite3DB db_;
};

}  // namespace kemo
