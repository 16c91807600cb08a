// The market's counting step on the receive path (target: under 1 µs a notice), the
// handler around it, and the writer's cost for a batch.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../tests/clientcomm/map_response.h"
#include "info/information_record.h"
#include "market/market_counter.h"
#include "market/market_feed.h"
#include "market/market_recorder.h"
#include "market/market_store.h"

namespace kemo {
namespace {

constexpr MarketHour kNow = civil_hour(2024, 3, 10, 14);

// A generated notice as the server sends it (a 60-character message).
InformationRecord sample_notice(std::int32_t id) {
    static const char* const kCities[] = {"杭州", "上海", "南京", "苏州", "宁波", "长沙"};
    InformationRecord r;
    r.ID = id;
    r.GlobalID = 100000000 + id;
    r.UserID = 100000 + id % 5000;
    r.TypeID = id % 3 == 0 ? 2 : 1;
    r.CityID = 571;
    r.FromCity = kCities[id % 6];
    r.ToCity = kCities[(id / 6) % 6];
    r.Message = r.FromCity + "到" + r.ToCity + "，有" + std::to_string(id % 40) +
                "吨钢材，求13米高栏车，价高急走，可走高速，装货快，长期合作，电话联系" +
                std::to_string(id);
    r.Phone = "13800000000";
    r.SendTime = "2024-03-10 14:" + std::to_string(10 + id % 50) + ":00";
    r.State = "正常";
    return r;
}

std::vector<InformationRecord> sample_notices(int count) {
    std::vector<InformationRecord> notices;
    for (int i = 0; i < count; ++i) notices.push_back(sample_notice(i));
    return notices;
}

// Every notice new: the counting step as the dispatch thread runs it, the writer taking
// the batch every 2,000 notices as it would.
void BM_CountNewNotice(benchmark::State& state) {
    std::vector<InformationRecord> work = sample_notices(4096);
    MarketCounter counter(kNow);
    std::vector<CountedNotice> batch;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(counter.count(work[i], NoticeOrigin::live));
        if (++i == work.size()) {
            i = 0;
            // Other GlobalIDs and publishers make every notice of the next round new.
            for (InformationRecord& r : work) {
                r.GlobalID += 4096;
                r.UserID += 5000;
            }
        }
        if (i % 2000 == 0) counter.take(batch);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountNewNotice);

// A notice seen before (a page read again): refused from memory.
void BM_CountDuplicate(benchmark::State& state) {
    const std::vector<InformationRecord> notices = sample_notices(4096);
    MarketCounter counter(kNow);
    for (const InformationRecord& r : notices) counter.count(r, NoticeOrigin::live);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(counter.count(notices[i], NoticeOrigin::history));
        i = (i + 1) % notices.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountDuplicate);

// `r` as the message that carries it.
test::MapResponse notice_response(const InformationRecord& r) {
    test::MapResponse m;
    m.ints = {{"ID", r.ID},         {"LineNum", 0},       {"TypeID", r.TypeID},
              {"UserID", r.UserID}, {"CityID", r.CityID}, {"GlobalID", r.GlobalID}};
    m.texts = {{"FromCity", r.FromCity}, {"ToCity", r.ToCity},     {"Message", r.Message},
               {"Phone", r.Phone},       {"SendTime", r.SendTime}, {"State", r.State}};
    return m;
}

// The whole handler on the dispatch thread: the record read from the message (15
// parameters) and counted. The writer runs beside it, as in the client.
void BM_FeedLiveNotice(benchmark::State& state) {
    MarketStore store;
    store.open_in_memory();
    MarketRecorder recorder(store, {}, [] { return kNow; });
    MarketFeed feed(recorder);
    test::MapResponse response = notice_response(sample_notice(1));
    for (auto _ : state) {
        // A new notice: another GlobalID and publisher.
        response.ints["GlobalID"] += 1;
        response.ints["UserID"] += 1;
        feed.on_message(response);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeedLiveNotice);

// The writer: one batch of 2,000 new notices into an encrypted market file.
void BM_WriteBatch(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kemo_market_bench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path folder = pattern;
    {
        MarketStore store;
        if (!store.open(folder / "KemoMarket.db", "518204736").opened) {
            state.SkipWithError("cannot open the file");
            return;
        }
        const std::vector<InformationRecord> base = sample_notices(2000);
        std::vector<InformationRecord> notices = base;
        MarketCounter counter(kNow);
        std::vector<CountedNotice> batch;
        int round = 0;
        std::int64_t counted = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ++round;
            for (std::size_t k = 0; k < notices.size(); ++k) {
                notices[k].GlobalID += 2000;
                notices[k].Message = base[k].Message + std::to_string(round);
            }
            for (const InformationRecord& r : notices) counter.count(r, NoticeOrigin::live);
            counter.take(batch);
            state.ResumeTiming();
            counted += store.add(batch, kNow);
        }
        // What a counted notice takes in the file (the size bound's unit).
        if (counted > 0) {
            state.counters["bytes_per_notice"] =
                static_cast<double>(store.used_bytes()) / static_cast<double>(counted);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_WriteBatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kemo
