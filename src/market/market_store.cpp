/*
 * Keeps hourly notice counts per city and lane in SQLite and answers the market view's queries
 * from them. add() drops notices outside the accepted hours or already counted, sums the rest in
 * memory and merges the sums into the count tables. prune() deletes old hours by age, then by
 * size, and raises a stored floor that add() respects. hours(), days() and totals() are built on
 * tally(). One mutex guards the connection: floor_hour(), delete_before() and used_bytes_locked()
 * expect it to be held, while tally() takes it itself.
 */
#include "market/market_store.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "db/savepoint.h"
#include "market/market_lanes.h"
#include "market/market_schema.h"

namespace kemo {
namespace {

constexpr std::string_view kHourTables[] = {"CityCount_tbl", "LaneCount_tbl", "SeenNotice_tbl",
                                            "SeenText_tbl"};

// A type that belongs to neither side still counts in all, so all can exceed cargo plus trucks.
void add_to(MarketCounts& counts, std::int32_t type_id, long long n) {
    const int count = static_cast<int>(n);
    counts.all += count;
    switch (notice_side(type_id)) {
        case NoticeSide::cargo:
            counts.cargo += count;
            break;
        case NoticeSide::trucks:
            counts.trucks += count;
            break;
        case NoticeSide::neither:
            break;
    }
}

}  // namespace

// The figures of one hour; days() also uses it to sum a whole day and then leaves hour unset. live
// becomes true with the first live row, whatever history rows are added beside it.
struct MarketStore::HourTally {
    MarketHour hour = 0;
    MarketCounts counts;
    bool live = false;
};

std::filesystem::path MarketStore::path_beside(const std::filesystem::path& main_database) {
    return main_database.parent_path() / std::string(kFileName);
}

MarketStore::MarketStore(MarketStoreOptions options) : options_(options) {}

EncryptedOpenOutcome MarketStore::open(const std::filesystem::path& file,
                                       std::string_view passphrase) {
    std::lock_guard lock(mutex_);
    // A file that does not fit is reported by an exception from prepare_market_schema, so the
    // callback has no false result.
    return open_encrypted_database(db_, file, passphrase, options_.open, [](CppSQLite3DB& db) {
        prepare_market_schema(db);
        return true;
    });
}

void MarketStore::open_in_memory() {
    std::lock_guard lock(mutex_);
    db_.open(":memory:");
    prepare_market_schema(db_);
}

bool MarketStore::is_open() const {
    std::lock_guard lock(mutex_);
    return db_.is_open();
}

void MarketStore::close() {
    std::lock_guard lock(mutex_);
    db_.close();
}

MarketHour MarketStore::floor_hour() {
    CppSQLite3Query q = db_.exec_query("select value from MarketMeta_tbl where name='floor'");
    return q.eof() ? 0 : q.get_int64_field("value");
}

MarketHour MarketStore::first_accepted_hour(MarketHour current) {
    std::lock_guard lock(mutex_);
    return std::max(MarketCounter::first_kept_hour(current, options_.kept_days), floor_hour());
}

int MarketStore::add(std::span<const CountedNotice> batch, MarketHour current) {
    std::lock_guard lock(mutex_);
    // The same bound as in first_accepted_hour(), which locks the mutex already held here.
    const MarketHour first =
        std::max(MarketCounter::first_kept_hour(current, options_.kept_days), floor_hour());
    // Hours up to one day ahead of the given current hour are accepted: with current 1000, up to
    // and including 1024.
    const MarketHour last = current + kHoursPerDay;

    using CityKey = std::tuple<std::string, MarketHour, std::int32_t, std::int32_t>;
    using LaneKey = std::tuple<std::string, std::string, MarketHour, std::int32_t>;
    // Summing first turns many notices into few row changes: fifty notices with the same city,
    // hour, type and origin become one update by 50.
    std::map<CityKey, int> cities;
    std::map<LaneKey, int> lanes;
    int counted = 0;

    // The seen marks and the counts belong in one transaction. A mark stored without its count
    // would make a later delivery of the same notice be skipped though it was never counted.
    Savepoint transaction(db_);
    for (const CountedNotice& n : batch) {
        if (n.hour < first || n.hour > last) continue;
        // The insert changes no row when the GlobalID is already there, so a result of 0 means a
        // duplicate. Notices with GlobalID 0 skip this test, or they would all count as one.
        if (n.global_id != 0 &&
            db_.exec_dml("insert or ignore into SeenNotice_tbl (globalid, hour) values (?, ?)",
                         {n.global_id, n.hour}) == 0) {
            continue;
        }
        // A notice that passed the first test can still be dropped here as a repeated text; its
        // GlobalID then stays marked as seen.
        if (keyed_by_text(n.global_id, n.user_id) &&
            db_.exec_dml(
                "insert or ignore into SeenText_tbl (hour, userid, digest) values (?, ?, ?)",
                {n.hour, n.user_id, static_cast<std::int64_t>(n.digest)}) == 0) {
            continue;
        }
        ++counted;
        for (const std::string_view city : cities_of(n.from_city, n.to_city)) {
            ++cities[{std::string(city), n.hour, n.type_id, static_cast<std::int32_t>(n.origin)}];
        }
        for (const Lane& lane : lanes_of(n.from_city, n.to_city)) {
            ++lanes[{std::string(lane.from), std::string(lane.to), n.hour, n.type_id}];
        }
    }
    // An update that changes no row means the key is new, and the row is inserted with the batch's
    // sum as its first value.
    for (const auto& [key, n] : cities) {
        const auto& [city, hour, type, origin] = key;
        if (db_.exec_dml("update CityCount_tbl set n = n + ? where city = ? and hour = ? and "
                         "type = ? and origin = ?",
                         {n, city, hour, type, origin}) == 0) {
            db_.exec_dml(
                "insert into CityCount_tbl (city, hour, type, origin, n) values (?, ?, ?, ?, ?)",
                {city, hour, type, origin, n});
        }
    }
    for (const auto& [key, n] : lanes) {
        const auto& [from, to, hour, type] = key;
        if (db_.exec_dml("update LaneCount_tbl set n = n + ? where from_city = ? and to_city = ? "
                         "and hour = ? and type = ?",
                         {n, from, to, hour, type}) == 0) {
            db_.exec_dml(
                "insert into LaneCount_tbl (from_city, to_city, hour, type, n) values (?, ?, ?, "
                "?, ?)",
                {from, to, hour, type, n});
        }
    }
    transaction.commit();
    return counted;
}

void MarketStore::delete_before(MarketHour hour) {
    // SQLite cannot bind a table name as a parameter, so it is joined in from the fixed list; the
    // hour is bound.
    for (std::string_view table : kHourTables) {
        db_.exec_dml("delete from " + std::string(table) + " where hour < ?", {hour});
    }
}

std::uint64_t MarketStore::used_bytes_locked() {
    const auto pages = static_cast<std::uint64_t>(db_.exec_scalar("pragma page_count"));
    const auto free_pages = static_cast<std::uint64_t>(db_.exec_scalar("pragma freelist_count"));
    const auto page_size = static_cast<std::uint64_t>(db_.exec_scalar("pragma page_size"));
    // Pages emptied by deletions stay in the file until the vacuum, so they are subtracted;
    // otherwise the loop in prune() would see no progress. With 1000 pages, 200 of them free, and
    // 4096 bytes a page, 3276800 bytes are in use. The min keeps the unsigned difference from
    // wrapping.
    return (pages - std::min(pages, free_pages)) * page_size;
}

std::uint64_t MarketStore::used_bytes() {
    std::lock_guard lock(mutex_);
    return used_bytes_locked();
}

void MarketStore::prune(MarketHour current) {
    std::lock_guard lock(mutex_);
    {
        Savepoint transaction(db_);
        delete_before(MarketCounter::first_kept_hour(current, options_.kept_days));
        transaction.commit();
    }
    while (used_bytes_locked() > options_.max_bytes) {
        // Starting from current means that empty tables, or tables holding only later hours, leave
        // oldest at current, which ends the loop below.
        MarketHour oldest = current;
        for (std::string_view table : kHourTables) {
            CppSQLite3Query q =
                db_.exec_query("select min(hour) as oldest from " + std::string(table));
            if (!q.eof() && !q.field_is_null("oldest")) {
                oldest = std::min<MarketHour>(oldest, q.get_int64_field("oldest"));
            }
        }
        // A day at a time; within the current day an hour at a time, never the current one.
        MarketHour cutoff = first_hour_of_day(day_of_hour(oldest) + 1);
        // With current at 15:00 on day 10, an oldest hour of 08:00 on day 7 gives a cutoff of
        // 00:00 on day 8. An oldest hour of 00:00 on day 10 would give the start of day 11, so the
        // cutoff becomes 01:00 on day 10 instead.
        if (cutoff > first_hour_of_day(day_of_hour(current))) cutoff = oldest + 1;
        cutoff = std::min(cutoff, current);
        // Nothing before the current hour is left to delete. The file may then stay above the
        // bound, but the loop ends.
        if (cutoff <= oldest) break;
        Savepoint transaction(db_);
        delete_before(cutoff);
        // The seen marks of the deleted hours are gone too, so without a raised floor a history
        // page could bring the same notices in again. max() keeps the floor from moving back.
        db_.exec_dml("update MarketMeta_tbl set value = max(value, ?) where name = 'floor'",
                     {cutoff});
        transaction.commit();
    }
    db_.exec_dml("pragma incremental_vacuum");
}

// Returns one slot for each hour from first to last, both included, with zeros where nothing was
// counted, so callers find an hour by subtraction. A last before first gives an empty result.
std::vector<MarketStore::HourTally> MarketStore::tally(std::string_view city, MarketHour first,
                                                       MarketHour last) {
    std::vector<HourTally> hours(
        static_cast<std::size_t>(std::max<MarketHour>(0, last - first + 1)));
    for (std::size_t i = 0; i < hours.size(); ++i) hours[i].hour = first + MarketHour(i);
    std::lock_guard lock(mutex_);
    CppSQLite3Query q = db_.exec_query(
        "select hour, type, origin, sum(n) as n from CityCount_tbl where city = ? and hour "
        "between ? and ? group by hour, type, origin",
        {market_city(city), first, last});
    for (; !q.eof(); q.next_row()) {
        HourTally& h = hours[static_cast<std::size_t>(q.get_int64_field("hour") - first)];
        add_to(h.counts, q.get_int_field("type"), q.get_int64_field("n"));
        // The query groups by origin for this test; one hour can therefore arrive in several rows,
        // which add up in the same slot.
        if (q.get_int_field("origin") == static_cast<int>(NoticeOrigin::live)) h.live = true;
    }
    return hours;
}

std::vector<MarketPeriod> MarketStore::hours(std::string_view city, MarketHour last, int count) {
    std::vector<MarketPeriod> out;
    if (count <= 0) return out;
    const MarketHour first = last - count + 1;
    // Reads one day more than asked for, to compare with. With last 1000 and count 24, first is
    // 977 and the tally starts at 953: hour 977 is in slot 24 and its counterpart 953 in slot 0.
    const std::vector<HourTally> t = tally(city, first - kHoursPerDay, last);
    for (MarketHour h = first; h <= last; ++h) {
        const HourTally& now = t[static_cast<std::size_t>(h - (first - kHoursPerDay))];
        const HourTally& before = t[static_cast<std::size_t>(h - first)];
        out.push_back({h, now.counts, before.counts, !now.live && now.counts.all > 0});
    }
    return out;
}

std::vector<MarketPeriod> MarketStore::days(std::string_view city, MarketDay last, int count) {
    std::vector<MarketPeriod> out;
    if (count <= 0) return out;
    const MarketDay first = last - count + 1;
    const std::vector<HourTally> t =
        tally(city, first_hour_of_day(first - 1), first_hour_of_day(last + 1) - 1);
    // Slot 0 is the day before first. With last 100 and count 30, first is 71, slot 0 holds day 70
    // and day 71 is in slot 1. If last is the current day, its running total is compared with the
    // whole day before.
    std::vector<HourTally> by_day(static_cast<std::size_t>(count + 1));
    for (const HourTally& h : t) {
        HourTally& d = by_day[static_cast<std::size_t>(day_of_hour(h.hour) - (first - 1))];
        d.counts.cargo += h.counts.cargo;
        d.counts.trucks += h.counts.trucks;
        d.counts.all += h.counts.all;
        d.live = d.live || h.live;
    }
    for (MarketDay d = first; d <= last; ++d) {
        const HourTally& now = by_day[static_cast<std::size_t>(d - first + 1)];
        const HourTally& before = by_day[static_cast<std::size_t>(d - first)];
        out.push_back({d, now.counts, before.counts, !now.live && now.counts.all > 0});
    }
    return out;
}

MarketCounts MarketStore::totals(std::string_view city, MarketHour first, MarketHour last) {
    MarketCounts sum;
    for (const HourTally& h : tally(city, first, last)) {
        sum.cargo += h.counts.cargo;
        sum.trucks += h.counts.trucks;
        sum.all += h.counts.all;
    }
    return sum;
}

std::vector<LaneFigures> MarketStore::busiest_lanes(std::string_view city, MarketHour first,
                                                    MarketHour last, std::size_t limit) {
    std::map<std::pair<std::string, std::string>, LaneFigures> lanes;
    {
        std::lock_guard lock(mutex_);
        const std::string_view name = market_city(city);
        CppSQLite3Query q = db_.exec_query(
            "select from_city, to_city, type, sum(n) as n from LaneCount_tbl where (from_city = ? "
            "or to_city = ?) and hour between ? and ? group by from_city, to_city, type",
            {name, name, first, last});
        for (; !q.eof(); q.next_row()) {
            std::string from = q.get_string_field("from_city");
            std::string to = q.get_string_field("to_city");
            // The key copies both names before they are moved into the figures. A lane comes back
            // once per type, and the later rows find the same entry.
            LaneFigures& lane = lanes[{from, to}];
            lane.from = std::move(from);
            lane.to = std::move(to);
            const int n = static_cast<int>(q.get_int64_field("n"));
            switch (notice_side(q.get_int_field("type"))) {
                case NoticeSide::cargo:
                    lane.cargo += n;
                    break;
                case NoticeSide::trucks:
                    lane.trucks += n;
                    break;
                case NoticeSide::neither:
                    break;
            }
        }
    }
    std::vector<LaneFigures> out;
    for (auto& [key, lane] : lanes) {
        // Leaves out lanes whose notices all have a type on neither side.
        if (lane.cargo + lane.trucks > 0) out.push_back(std::move(lane));
    }
    // Busiest first; at equal totals more cargo wins, so 3 cargo and 2 trucks come before 2 and 3.
    // The names settle the remaining ties, which keeps the cut at limit the same for the same
    // data.
    std::sort(out.begin(), out.end(), [](const LaneFigures& a, const LaneFigures& b) {
        if (a.cargo + a.trucks != b.cargo + b.trucks)
            return a.cargo + a.trucks > b.cargo + b.trucks;
        if (a.cargo != b.cargo) return a.cargo > b.cargo;
        return std::tie(a.from, a.to) < std::tie(b.from, b.to);
    });
    if (out.size() > limit) out.resize(limit);
    return out;
}

// The queries lock the store one after another, not as a whole, so a batch added in between can
// show in the days or lanes but not yet in the hours.
MarketView MarketStore::view(std::string_view city, MarketHour current) {
    MarketView v;
    v.city = std::string(market_city(city));
    v.current_hour = current;
    // The current hour is included: for current 1000 the window is 977 to 1000, the same hours
    // that hours() returns below.
    const MarketHour first = current - kHoursPerDay + 1;
    v.hours = hours(city, current, static_cast<int>(kHoursPerDay));
    for (const MarketPeriod& h : v.hours) {
        v.last_24_hours.cargo += h.counts.cargo;
        v.last_24_hours.trucks += h.counts.trucks;
        v.last_24_hours.all += h.counts.all;
    }
    v.days = days(city, day_of_hour(current), options_.kept_days);
    v.lanes = busiest_lanes(city, first, current);
    return v;
}

}  // namespace kemo
