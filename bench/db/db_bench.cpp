// Start-up cost of the local database and the cost of writing many history rows.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "db/local_database.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

class BenchFolder {
  public:
    BenchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kemo_db_bench_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path file() const { return path_ / "KemoConfig.db"; }

  private:
    fs::path path_;
};

// The whole start-up procedure on an existing file at the current version: open,
// key derivation (on the first read), table check and version query.
void BM_OpenExistingFile(benchmark::State& state) {
    BenchFolder folder;
    const DeploymentSettings settings;
    {
        CppSQLite3DB db;
        if (!open_local_database(db, folder.file(), settings).opened) {
            state.SkipWithError("cannot create the file");
            return;
        }
    }
    for (auto _ : state) {
        CppSQLite3DB db;
        const LocalDatabaseOutcome outcome = open_local_database(db, folder.file(), settings);
        if (!outcome.opened || outcome.upgraded_from != 0) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(outcome.found_version);
    }
}
BENCHMARK(BM_OpenExistingFile)->Unit(benchmark::kMillisecond);

// 10,000 search-history rows with bound values in one transaction.
void BM_HistoryInsertsInOneTransaction(benchmark::State& state) {
    BenchFolder folder;
    CppSQLite3DB db;
    if (!open_local_database(db, folder.file(), DeploymentSettings{}).opened) {
        state.SkipWithError("cannot create the file");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    const std::string city = "扬州,南京,上海";
    const std::string key2 = "10吨+急";
    for (auto _ : state) {
        db.exec_dml("begin");
        for (int i = 0; i < rows; ++i) {
            const std::string key1 = "钢材|煤炭|" + std::to_string(i);
            db.exec_dml("insert into History_tbl (type, city, key1, key2) values (?, ?, ?, ?)",
                        {i % 3, city, key1, key2});
        }
        db.exec_dml("commit");
        state.PauseTiming();
        db.exec_dml("delete from History_tbl");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_HistoryInsertsInOneTransaction)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kemo
