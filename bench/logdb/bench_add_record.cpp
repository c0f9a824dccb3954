// Logging one record with DBAddRecord (its insert, counter update and flush
// write committed durably as one transaction) beside two baselines on the
// engine itself, each with its own fresh file: the same three statements in
// one transaction in WAL mode with synchronous=FULL (the disk's flush rate
// is the limit), and the careless form, each statement its own transaction
// in the default rollback journal. Then DBAddRecord from 1 and from 8
// threads at once (records a second of all threads together, every record
// durable when its call returns), once as two runs and once alternating
// between the two in short phases, and an export that does nothing but pass
// the library's locking (DBGetVersion) from 1 and from 8 threads.
#include <chrono>
#include <latch>
#include <optional>
#include <thread>
#include <vector>
#include <string>
#include <string_view>

#include "bench/logdb/bench_files.h"
#include "common/bench/ratio_reporter.h"
#include "dvr/ledgerly.h"

namespace ledgerly::bench {
namespace {

std::string FlushWrite() {
  std::string text = "UPDATE FlushBuffer SET Buffer='";
  for (int i = 1; i <= 128; ++i) text += std::to_string(i) + ",";
  return text + "'";
}

std::string Insert(int id) {
  return "INSERT INTO LOG (ID,LogTime,Event,IP) VALUES(" + std::to_string(id) +
         ",'2024-03-05 14:03:07','Login', '10.0.0.5')";
}

void BM_DBAddRecord(benchmark::State& state) {
  dvr::testing::TempFolder folder;
  CreateLibraryFile(folder);
  DBDllInitial(folder.Path("").c_str(), kDatabaseName);
  for (auto _ : state) DBAddRecord(DVR_LOG_LOGIN, "10.0.0.5");
  DBDllClose();
  state.SetItemsProcessed(state.iterations());
}

void RunThreeStatements(benchmark::State& state, const char* journal, bool oneTransaction) {
  dvr::testing::TempFolder folder;
  EngineConnection db(CreateLibraryFile(folder), 4096, journal);
  const std::string flush = FlushWrite();
  int id = 1;
  for (auto _ : state) {
    if (oneTransaction) db.Run("BEGIN");
    db.Run(Insert(id));
    db.Run("UPDATE LogID SET EventLogID=" + std::to_string(++id));
    db.Run(flush);
    if (oneTransaction) db.Run("COMMIT");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EngineOneTransactionWal(benchmark::State& state) { RunThreeStatements(state, kWalFullSync, true); }
void BM_EngineNaiveRollbackJournal(benchmark::State& state) { RunThreeStatements(state, kRollbackJournal, false); }

// Thread 0 initialises and closes the library; the others wait at the start
// and the end of the timed loop for every thread to be there.
class SharedLibrary {
 public:
  void Begin(const benchmark::State& state) {
    if (state.thread_index() != 0) return;
    folder_.emplace();
    CreateLibraryFile(*folder_);
    DBDllInitial(folder_->Path("").c_str(), kDatabaseName);
  }
  void End(const benchmark::State& state) {
    if (state.thread_index() != 0) return;
    DBDllClose();
    folder_.reset();
  }

 private:
  std::optional<dvr::testing::TempFolder> folder_;
};

SharedLibrary sharedLibrary;

void BM_DBAddRecordThreads(benchmark::State& state) {
  sharedLibrary.Begin(state);
  const std::string address = "10.0.0." + std::to_string(state.thread_index());
  for (auto _ : state) DBAddRecord(DVR_LOG_LOGIN, address.c_str());
  state.SetItemsProcessed(state.iterations());
  sharedLibrary.End(state);
}

// One thread, then eight, then one again..., each phase logging the same
// number of records a thread, so that the two are measured side by side
// while the disk's flush time drifts (it is shared). Counters: records a
// second of each, summed over the phases.
void BM_OneAgainstEightThreadsAlternating(benchmark::State& state) {
  constexpr int kRounds = 6;
  constexpr int kPerThread = 250;
  dvr::testing::TempFolder folder;
  CreateLibraryFile(folder);
  DBDllInitial(folder.Path("").c_str(), kDatabaseName);
  double oneSeconds = 0;
  double eightSeconds = 0;
  auto phase = [](int threads) {
    std::latch start(threads + 1);
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t) {
      loggers.emplace_back([&, t] {
        const std::string address = "10.0.1." + std::to_string(t);
        start.arrive_and_wait();
        for (int i = 0; i < kPerThread; ++i) DBAddRecord(DVR_LOG_LOGIN, address.c_str());
      });
    }
    const auto begin = std::chrono::steady_clock::now();
    start.arrive_and_wait();
    for (std::thread& logger : loggers) logger.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  };
  for (auto _ : state) {
    double total = 0;
    for (int round = 0; round < kRounds; ++round) {
      const double one = phase(1);
      const double eight = phase(8);
      oneSeconds += one;
      eightSeconds += eight;
      total += one + eight;
    }
    state.SetIterationTime(total);
  }
  DBDllClose();
  const double rounds = static_cast<double>(state.iterations()) * kRounds;
  state.counters["one_thread_per_s"] = rounds * kPerThread / oneSeconds;
  state.counters["eight_threads_per_s"] = rounds * 8 * kPerThread / eightSeconds;
  state.counters["ratio"] = (8 * oneSeconds) / eightSeconds;
}

void BM_DBGetVersionThreads(benchmark::State& state) {
  sharedLibrary.Begin(state);
  for (auto _ : state) benchmark::DoNotOptimize(DBGetVersion());
  state.SetItemsProcessed(state.iterations());
  sharedLibrary.End(state);
}

BENCHMARK(BM_DBAddRecord)->MinTime(3)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DBAddRecordThreads)->Threads(1)->Threads(8)->MinTime(3)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneAgainstEightThreadsAlternating)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DBGetVersionThreads)->Threads(1)->Threads(8)->MinTime(1)->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EngineOneTransactionWal)->MinTime(3)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineNaiveRollbackJournal)->MinTime(3)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) {
  return dvr::bench::RunAndReport(argc, argv, [](const dvr::bench::Figures& figures) {
    dvr::bench::PrintComparisons(
        figures,
        {{"DBAddRecord against the engine in one WAL transaction", "BM_DBAddRecord", "BM_EngineOneTransactionWal"},
         {"naive form against one WAL transaction", "BM_EngineNaiveRollbackJournal", "BM_EngineOneTransactionWal"}});
    const std::string alternating = "BM_OneAgainstEightThreadsAlternating/iterations:1/manual_time";
    if (figures.Counter(alternating, "ratio") > 0) {
      std::printf("DBAddRecord, 1 and 8 threads alternating: 8 threads %.0f records/s together, 1 thread %.0f "
                  "records/s; ratio %.2f\n",
                  figures.Counter(alternating, "eight_threads_per_s"), figures.Counter(alternating, "one_thread_per_s"),
                  figures.Counter(alternating, "ratio"));
    }
    // Threads of a run share its items: items_per_second is that of all of them.
    for (const char* prefix : {"BM_DBAddRecordThreads/min_time:3.000/real_time/threads:",
                               "BM_DBGetVersionThreads/min_time:1.000/real_time/threads:"}) {
      const std::string name(prefix, std::string_view(prefix).find('/'));
      const double one = figures.Counter(std::string(prefix) + "1", "items_per_second");
      const double eight = figures.Counter(std::string(prefix) + "8", "items_per_second");
      if (one > 0 && eight > 0) {
        std::printf("%s: 8 threads %.0f calls/s together, 1 thread %.0f calls/s; ratio %.2f "
                    "(%.3f us a call from 1 thread, %.3f us of wall time a call from 8)\n",
                    name.c_str(), eight, one, eight / one, 1e6 / one, 1e6 / eight);
      }
    }
  });
}
