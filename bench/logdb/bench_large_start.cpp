// DBDllInitial on the 3M-row file when there is nothing to reclaim (no free
// pages), beside opening the same file on the engine with the password (the
// key derivation every open with a password pays).
#include <chrono>

#include "bench/logdb/bench_files.h"
#include "bench/logdb/large_tables.h"
#include "common/bench/ratio_reporter.h"
#include "dvr/ledgerly.h"

namespace ledgerly::bench {
namespace {

using Clock = std::chrono::steady_clock;

void BM_DBDllInitialNothingToReclaim(benchmark::State& state) {
  TableCopy copy(3 * kMillion);
  for (auto _ : state) {
    const auto start = Clock::now();
    const int ready = DBDllInitial(copy.folder().c_str(), kDatabaseName);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    DBDllClose();
    if (ready != 1) state.SkipWithError("the file did not open");
  }
}

void BM_EngineOpenWithPassword(benchmark::State& state) {
  TableCopy copy(3 * kMillion);
  for (auto _ : state) {
    const auto start = Clock::now();
    EngineConnection db(copy.folder() + kDatabaseName, 4096, "SELECT count(*) FROM sqlite_master");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

BENCHMARK(BM_DBDllInitialNothingToReclaim)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOpenWithPassword)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) {
  return dvr::bench::RunWithComparisons(argc, argv,
                                        {{"DBDllInitial against one open with the password",
                                          "BM_DBDllInitialNothingToReclaim", "BM_EngineOpenWithPassword"}});
}
