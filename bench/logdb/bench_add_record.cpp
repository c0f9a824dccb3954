// Logging one record with DBAddRecord (its insert, counter update and flush
// write committed durably as one transaction) beside two baselines on the
// engine itself, each with its own fresh file: the same three statements in
// one transaction in WAL mode with synchronous=FULL (the disk's flush rate
// is the limit), and the careless form, each statement its own transaction
// in the default rollback journal.
#include <string>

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

BENCHMARK(BM_DBAddRecord)->MinTime(3)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineOneTransactionWal)->MinTime(3)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineNaiveRollbackJournal)->MinTime(3)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) {
  return dvr::bench::RunWithComparisons(
      argc, argv,
      {{"DBAddRecord against the engine in one WAL transaction", "BM_DBAddRecord", "BM_EngineOneTransactionWal"},
       {"naive form against one WAL transaction", "BM_EngineNaiveRollbackJournal", "BM_EngineOneTransactionWal"}});
}
