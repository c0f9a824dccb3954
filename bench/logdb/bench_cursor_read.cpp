// Reading 100,000 LOG rows: DBOpenTable("SELECT * FROM LOG") and three
// columns of every row through the exports (DBGetIntItem, DBGetTimeItem,
// DBGetStrItem, DBMoveNext), beside sqlite3_step over the same query copying
// the same columns, on a file with 4096-byte cipher pages (the library's) and
// on one with the engine's default 1024-byte pages.
#include <cstring>
#include <string>

#include "bench/logdb/bench_files.h"
#include "common/bench/ratio_reporter.h"
#include "dvr/ledgerly.h"

namespace ledgerly::bench {
namespace {

// Times a full read of one 100,000-row table in three ways: through the library's exports, and by
// stepping the engine directly over files with two cipher page sizes. The files are built once, on
// the first call of TheFiles, and shared by the three benchmarks. Each iteration runs the query
// afresh, copies three columns of every row and checks the row count against kRows, so a short
// read is reported as an error and not as a fast result. main then sets the runs against each
// other in pairs.
constexpr int kRows = 100'000;
constexpr const char* kQuery = "SELECT * FROM LOG";

// The bound in the recursion must stay equal to kRows. Taking the day modulo 28 keeps each date
// valid in every month. For i = 300 the row is '2024-01-21 12:00:05' with IP 10.0.1.44.
const char* kFillLog =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO LOG (ID, LogTime, Event, IP) SELECT i, printf('2024-%02d-%02d %02d:%02d:%02d', 1 + i % 12, "
    "1 + i % 28, i % 24, i % 60, (i / 60) % 60), 'Login', printf('10.0.%d.%d', i / 256 % 256, i % 256) FROM n";

// The library's file, and an engine file with the same rows on 1024-byte pages.
struct Files {
  dvr::testing::TempFolder folder;
  std::string library;
  std::string smallPages;
  Files() {
    library = CreateLibraryFile(folder);
    EngineConnection(library, 4096, kWalFullSync).Run(kFillLog);
    smallPages = folder.Path("small-pages.db");
    EngineConnection small(smallPages, 1024, kWalFullSync);
    // The column order matters: StepRead takes ID, LogTime and IP by position, as columns 0, 1 and
    // 3.
    small.Run("CREATE TABLE LOG (ID INTEGER, LogTime DATETIME, Event TEXT, IP TEXT)");
    small.Run(kFillLog);
  }
};

const Files& TheFiles() {
  // The benchmarks ask for the files before their timed loops, so building them is not measured.
  static const Files files;
  return files;
}

void BM_ExportsRead(benchmark::State& state) {
  DBDllInitial(TheFiles().folder.Path("").c_str(), kDatabaseName);
  for (auto _ : state) {
    const int rows = DBOpenTable(kQuery);
    int32_t id = 0;
    SYSTEMTIME time{};
    char ip[64];
    for (int i = 0; i < rows; ++i) {
      DBGetIntItem("ID", &id);
      DBGetTimeItem("LogTime", &time);
      DBGetStrItem("IP", ip);
      DBMoveNext();
    }
    DBCloseTable();
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(time);
    benchmark::DoNotOptimize(ip);
    if (rows != kRows) state.SkipWithError("the table did not hold every row");
  }
  DBDllClose();
  state.SetItemsProcessed(state.iterations() * kRows);
}

void StepRead(benchmark::State& state, const std::string& path, int pageSize) {
  // Opened once outside the loop, which keeps the key derivation out of the time.
  EngineConnection db(path, pageSize, kWalFullSync);
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.get(), kQuery, -1, &statement, nullptr);
    int rows = 0;
    int32_t id = 0;
    char time[32];
    char ip[64];
    while (sqlite3_step(statement) == SQLITE_ROW) {
      id = sqlite3_column_int(statement, 0);
      const unsigned char* timeText = sqlite3_column_text(statement, 1);
      // sqlite3_column_bytes leaves out the terminating NUL, so one more byte is copied: 20 for a
      // 19-character time, which fits time[32]. It comes after sqlite3_column_text so that it
      // counts the bytes of the text form.
      std::memcpy(time, timeText, static_cast<size_t>(sqlite3_column_bytes(statement, 1)) + 1);
      const unsigned char* ipText = sqlite3_column_text(statement, 3);
      std::memcpy(ip, ipText, static_cast<size_t>(sqlite3_column_bytes(statement, 3)) + 1);
      ++rows;
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(time);
    benchmark::DoNotOptimize(ip);
    if (rows != kRows) state.SkipWithError("the table did not hold every row");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_EngineStep4096(benchmark::State& state) { StepRead(state, TheFiles().library, 4096); }
void BM_EngineStep1024(benchmark::State& state) { StepRead(state, TheFiles().smallPages, 1024); }

BENCHMARK(BM_ExportsRead)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStep4096)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStep1024)->MinTime(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) {
  return dvr::bench::RunWithComparisons(
      argc, argv,
      {{"exports against sqlite3_step, 4096-byte pages", "BM_ExportsRead", "BM_EngineStep4096"},
       {"1024-byte pages against 4096-byte pages", "BM_EngineStep1024", "BM_EngineStep4096"}});
}
