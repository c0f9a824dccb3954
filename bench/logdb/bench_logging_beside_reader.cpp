// How long DBAddRecord takes while another thread opens and reads the
// 3M-row table (DBOpenTable("SELECT * FROM RECORDLOG"), four columns of every
// row, DBCloseTable): the main thread logs one record after another for as
// long as the reader runs, and reports its longest call and its median,
// beside records logged for as long with no reader.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/logdb/bench_files.h"
#include "bench/logdb/cursor_read.h"
#include "bench/logdb/large_tables.h"
#include "common/bench/ratio_reporter.h"
#include "dvr/ledgerly.h"

namespace ledgerly::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Logs until done is set or the time is up; the time of each call, in ms.
std::vector<double> LogRecords(const std::atomic<bool>& done, std::chrono::seconds longest) {
  std::vector<double> calls;
  const auto end = Clock::now() + longest;
  while (!done.load() && Clock::now() < end) {
    const auto start = Clock::now();
    DBAddRecord(DVR_LOG_LOGIN, "10.0.0.5");
    calls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return calls;
}

void Report(benchmark::State& state, std::vector<double> calls) {
  std::sort(calls.begin(), calls.end());
  state.counters["records"] = static_cast<double>(calls.size());
  state.counters["longest_ms"] = calls.empty() ? 0 : calls.back();
  state.counters["median_ms"] = calls.empty() ? 0 : calls[calls.size() / 2];
}

void BM_LoggingBesideAReader(benchmark::State& state) {
  TableCopy copy(3 * kMillion);
  DBDllInitial(copy.folder().c_str(), kDatabaseName);
  std::vector<double> calls;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    const auto start = Clock::now();
    std::thread reader([&] {
      RecordLogColumns last;
      ReadFourColumnsOfEveryRow("SELECT * FROM RECORDLOG", last);
      benchmark::DoNotOptimize(last);
      done.store(true);
    });
    std::vector<double> these = LogRecords(done, std::chrono::seconds(600));
    reader.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    calls.insert(calls.end(), these.begin(), these.end());
  }
  DBDllClose();
  Report(state, std::move(calls));
}

void BM_LoggingAlone(benchmark::State& state) {
  TableCopy copy(3 * kMillion);
  DBDllInitial(copy.folder().c_str(), kDatabaseName);
  std::vector<double> calls;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::atomic<bool> done{false};
    std::vector<double> these = LogRecords(done, std::chrono::seconds(4));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    calls.insert(calls.end(), these.begin(), these.end());
  }
  DBDllClose();
  Report(state, std::move(calls));
}

BENCHMARK(BM_LoggingBesideAReader)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoggingAlone)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) {
  return dvr::bench::RunAndReport(argc, argv, [](const dvr::bench::Figures& figures) {
    for (const char* name : {"BM_LoggingBesideAReader/iterations:2/manual_time", "BM_LoggingAlone/iterations:2/manual_time"}) {
      std::printf("%s: %.0f records, longest DBAddRecord %.1f ms, median %.2f ms\n", name,
                  figures.Counter(name, "records"), figures.Counter(name, "longest_ms"),
                  figures.Counter(name, "median_ms"));
    }
  });
}
