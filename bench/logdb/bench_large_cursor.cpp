// DBOpenTable("SELECT * FROM RECORDLOG") and reading four columns of every
// row (ID, StartTime, IP, FileURL through DBGetIntItem, DBGetTimeItem and
// DBGetStrItem, then DBMoveNext) at 1M and 3M rows, beside the engine on its
// own connection: SELECT count(*) of the same query (what the row count
// alone costs) and sqlite3_step over the query copying the same columns.
// The time to the return of DBOpenTable is measured on the library's first
// open after a start and on later opens apart; the full read reports how
// much memory it took at its peak and how much is still taken after
// DBCloseTable.
#include <chrono>
#include <cstring>
#include <string>

#include "bench/logdb/bench_files.h"
#include "bench/logdb/cursor_read.h"
#include "bench/logdb/large_tables.h"
#include "bench/logdb/process_memory.h"
#include "common/bench/ratio_reporter.h"
#include "dvr/ledgerly.h"

namespace ledgerly::bench {
namespace {

// Measures what opening and reading a large table costs through the library, next to the same
// query on a plain engine connection. Each benchmark takes the number of millions of rows as its
// argument, finds the matching table through CopyOf and reports its own time with
// SetIterationTime, so that set-up, closing and checks stay out of it. Report then looks the
// results up by their full benchmark names and prints ratios for each table size. Those names
// include the iteration counts, so the registrations and Report have to change together.
constexpr const char* kQuery = "SELECT * FROM RECORDLOG";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int Rows(const benchmark::State& state) { return static_cast<int>(state.range(0)) * kMillion; }

// The first call constructs both tables, whichever size it asks for, and they live until the
// program ends. Any count other than kMillion gets the larger table.
const TableCopy& CopyOf(int rows) {
  static TableCopy million(kMillion);
  static TableCopy threeMillion(3 * kMillion);
  return rows == kMillion ? million : threeMillion;
}

void Initial(int rows) { DBDllInitial(CopyOf(rows).folder().c_str(), kDatabaseName); }

void BM_EngineCount(benchmark::State& state) {
  EngineConnection db(CopyOf(Rows(state)).folder() + kDatabaseName, 4096, kWalFullSync);
  // Gives SELECT count(*) FROM (SELECT * FROM RECORDLOG), which yields a single row, so one
  // sqlite3_step is enough.
  const std::string count = std::string("SELECT count(*) FROM (") + kQuery + ")";
  for (auto _ : state) {
    // The clock starts before the statement is prepared, so compiling the query counts as part of
    // the cost.
    const auto start = Clock::now();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.get(), count.c_str(), -1, &statement, nullptr);
    sqlite3_step(statement);
    const int rows = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    state.SetIterationTime(SecondsSince(start));
    if (rows != Rows(state)) state.SkipWithError("the table did not hold every row");
  }
}

// The first DBOpenTable after a start (the start itself is not timed).
void BM_OpenTableFirst(benchmark::State& state) {
  for (auto _ : state) {
    // Starting the library again in every iteration makes the DBOpenTable below the first one
    // after a start each time.
    Initial(Rows(state));
    const auto start = Clock::now();
    const int rows = DBOpenTable(kQuery);
    // The time is taken before the table is closed, so closing it is not counted.
    state.SetIterationTime(SecondsSince(start));
    DBCloseTable();
    DBDllClose();
    if (rows != Rows(state)) state.SkipWithError("the table did not hold every row");
  }
}

void BM_OpenTableLater(benchmark::State& state) {
  Initial(Rows(state));
  DBCloseTable();
  // One untimed open and close, so that the first open after the start falls outside the loop and
  // only later ones are measured.
  DBOpenTable(kQuery);
  DBCloseTable();
  for (auto _ : state) {
    const auto start = Clock::now();
    const int rows = DBOpenTable(kQuery);
    state.SetIterationTime(SecondsSince(start));
    DBCloseTable();
    if (rows != Rows(state)) state.SkipWithError("the table did not hold every row");
  }
  DBDllClose();
}

void BM_ReadThroughExports(benchmark::State& state) {
  Initial(Rows(state));
  double peakGrowth = 0;
  double afterClose = 0;
  for (auto _ : state) {
    // The baseline is read and the peak reset before the clock starts, so neither is timed and the
    // peak belongs to this iteration alone.
    const std::int64_t before = ResidentBytes();
    ResetPeak();
    const auto start = Clock::now();
    RecordLogColumns last;
    const int rows = ReadFourColumnsOfEveryRow(kQuery, last);
    state.SetIterationTime(SecondsSince(start));
    // The largest growth of all iterations is kept: 40, 55 and 50 MB would report 55. As both
    // figures start at 0, memory that ends below the baseline reports 0 and not a negative number.
    peakGrowth = std::max(peakGrowth, Megabytes(PeakResidentBytes() - before));
    afterClose = std::max(afterClose, Megabytes(ResidentBytes() - before));
    benchmark::DoNotOptimize(last);
    if (rows != Rows(state)) state.SkipWithError("the table did not hold every row");
  }
  DBDllClose();
  state.counters["peak_growth_MB"] = peakGrowth;
  state.counters["after_close_MB"] = afterClose;
}

void BM_EngineStep(benchmark::State& state) {
  // Opened outside the loop, so the key derivation is not timed and the connection's page cache
  // carries over from one iteration to the next.
  EngineConnection db(CopyOf(Rows(state)).folder() + kDatabaseName, 4096, kWalFullSync);
  double peakGrowth = 0;
  for (auto _ : state) {
    const std::int64_t before = ResidentBytes();
    ResetPeak();
    const auto start = Clock::now();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.get(), kQuery, -1, &statement, nullptr);
    int rows = 0;
    int32_t id = 0;
    char time[32];
    char ip[64];
    char url[512];
    // Copies the text with its terminating NUL, which sqlite3_column_bytes does not count. The
    // target must have room for both, so url[512] takes a text of up to 511 bytes.
    auto copy = [&](char* target, int column) {
      const unsigned char* text = sqlite3_column_text(statement, column);
      std::memcpy(target, text, static_cast<size_t>(sqlite3_column_bytes(statement, column)) + 1);
    };
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // Columns are taken by their position in SELECT *, so these numbers depend on the column
      // order of RECORDLOG.
      id = sqlite3_column_int(statement, 0);
      copy(time, 1);
      copy(ip, 4);
      copy(url, 5);
      ++rows;
    }
    sqlite3_finalize(statement);
    state.SetIterationTime(SecondsSince(start));
    peakGrowth = std::max(peakGrowth, Megabytes(PeakResidentBytes() - before));
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(time);
    benchmark::DoNotOptimize(ip);
    benchmark::DoNotOptimize(url);
    if (rows != Rows(state)) state.SkipWithError("the table did not hold every row");
  }
  state.counters["peak_growth_MB"] = peakGrowth;
}

// Arguments: millions of rows.
BENCHMARK(BM_EngineCount)->Arg(1)->Arg(3)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTableFirst)->Arg(1)->Arg(3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTableLater)->Arg(1)->Arg(3)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadThroughExports)->Arg(1)->Arg(3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStep)->Arg(1)->Arg(3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void Report(const dvr::bench::Figures& figures) {
  for (const char* rows : {"1", "3"}) {
    const std::string suffix = std::string("/") + rows + "/iterations:";
    auto seconds = [&](const char* name, int iterations) {
      // For 3 million rows, seconds("BM_OpenTableFirst", 3) looks up
      // BM_OpenTableFirst/3/iterations:3/manual_time. The count passed in must equal the one
      // registered above.
      return figures[std::string(name) + suffix + std::to_string(iterations) + "/manual_time"].secondsPerIteration;
    };
    const double count = seconds("BM_EngineCount", 5);
    const double first = seconds("BM_OpenTableFirst", 3);
    const double later = seconds("BM_OpenTableLater", 5);
    const double read = seconds("BM_ReadThroughExports", 3);
    const double step = seconds("BM_EngineStep", 3);
    // The line is printed only when all three times are above zero, which also keeps the ratios
    // from dividing by zero.
    if (count > 0 && first > 0 && later > 0) {
      // These are time ratios, so above 1 means DBOpenTable took longer than the count: 0.6 s
      // against 0.5 s gives 1.20.
      std::printf("%sM rows: DBOpenTable against SELECT count(*): first open %.3f s, later opens %.3f s, count %.3f s; "
                  "time ratios %.2f and %.2f\n",
                  rows, first, later, count, first / count, later / count);
    }
    if (read > 0 && step > 0) {
      const std::string name = std::string("BM_ReadThroughExports") + suffix + "3/manual_time";
      // This ratio runs the other way, engine time over export time, so below 1 means the exports
      // are slower: a read of 2 s against 1 s of stepping gives 0.50.
      std::printf("%sM rows: full read through the exports %.3f s against sqlite3_step %.3f s: speed ratio %.2f; "
                  "peak memory growth %.1f MB, %.1f MB still taken after DBCloseTable\n",
                  rows, read, step, step / read, figures.Counter(name, "peak_growth_MB"),
                  figures.Counter(name, "after_close_MB"));
    }
  }
}

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) { return dvr::bench::RunAndReport(argc, argv, ledgerly::bench::Report); }
