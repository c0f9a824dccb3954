// A full DBRearrange(1) of the 1M- and 3M-row tables, whose recordings all
// exist (so the file check visits every row) and whose last third of IDs
// sits one above its place (so renumbering moves a third of the rows). Each
// run starts from a fresh copy of the table; only DBRearrange is timed, and
// its peak memory growth is reported.
#include <chrono>

#include "bench/logdb/bench_files.h"
#include "bench/logdb/large_tables.h"
#include "bench/logdb/process_memory.h"
#include "common/bench/ratio_reporter.h"
#include "dvr/ledgerly.h"

namespace ledgerly::bench {
namespace {

using Clock = std::chrono::steady_clock;

void BM_DBRearrangeFull(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0)) * kMillion;
  TableCopy copy(rows);
  double peakGrowth = 0;
  for (auto _ : state) {
    copy.Refresh();
    DBDllInitial(copy.folder().c_str(), kDatabaseName);
    const std::int64_t before = ResidentBytes();
    ResetPeak();
    const auto start = Clock::now();
    const int stored = DBRearrange(1);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    peakGrowth = std::max(peakGrowth, Megabytes(PeakResidentBytes() - before));
    // Every row kept and renumbered: the IDs run 1 to rows.
    int32_t highest = 0;
    int32_t count = 0;
    if (DBOpenTable("SELECT max(ID) AS highest, count(*) AS count FROM RECORDLOG") == 1) {
      DBGetIntItem("highest", &highest);
      DBGetIntItem("count", &count);
    }
    DBCloseTable();
    DBDllClose();
    if (stored != 1) state.SkipWithError("the run did not store its time");
    if (highest != rows || count != rows) state.SkipWithError("the rows are not renumbered 1 to rows");
  }
  state.counters["peak_growth_MB"] = peakGrowth;
}

BENCHMARK(BM_DBRearrangeFull)->Arg(1)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DBRearrangeFull)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) {
  return dvr::bench::RunAndReport(argc, argv, [](const dvr::bench::Figures& figures) {
    for (const char* name : {"BM_DBRearrangeFull/1/iterations:2/manual_time", "BM_DBRearrangeFull/3/iterations:1/manual_time"}) {
      std::printf("%s: %.2f s, peak memory growth %.1f MB\n", name, figures[name].secondsPerIteration,
                  figures.Counter(name, "peak_growth_MB"));
    }
  });
}
