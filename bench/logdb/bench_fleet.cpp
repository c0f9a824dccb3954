// The log on the database server against the encrypted file, measured side
// by side in one run: DBAddRecord records a second from one process and from
// four processes logging at once (each record durable when its call
// returns: the file synced, the server syncing its log at every commit), in
// alternating phases so that both see the same disk; and DBOpenTable over a
// table of a million rows, with the read of every row after it. The server is
// PostgreSQL 15 started on loopback in a fresh folder, as the tests start it,
// but syncing at every commit as a real one does.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/logdb/bench_files.h"
#include "common/bench/ratio_reporter.h"
#include "dvr/ledgerly.h"
#include "logdb/store/server_session.h"
#include "logdb/tests/support/test_server.h"

namespace ledgerly::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPhaseSeconds = 1.5;
constexpr int kRounds = 3;
constexpr int kProcesses = 4;

// Where the library opens its log: a file in folder, or the server's log.
struct Place {
  std::string folder;
  std::string server;  // connection string; empty for the file
};

bool Open(const Place& place) {
  DBSetServer(place.server.empty() ? nullptr : place.server.c_str());
  return DBDllInitial(place.folder.c_str(), kDatabaseName) == 1;
}

// Records logged by this process in seconds.
long LogFor(double seconds) {
  long records = 0;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    DBAddRecord(DVR_LOG_LOGIN, "10.0.0.5");
    ++records;
  }
  return records;
}

double OneProcessRate(const Place& place) {
  if (!Open(place)) return 0;
  const long records = LogFor(kPhaseSeconds);
  DBDllClose();
  return records / kPhaseSeconds;
}

// Processes that each open the log, wait until all have, log for the phase
// and report their count: the records a second of all of them together.
double ManyProcessesRate(const Place& place, int processes) {
  int ready[2];
  int go[2];
  int counts[2];
  if (::pipe(ready) || ::pipe(go) || ::pipe(counts)) return 0;
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    const pid_t child = ::fork();
    if (child == 0) {
      const bool opened = Open(place);
      char byte = opened ? 1 : 0;
      if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(1);
      const long records = opened ? LogFor(kPhaseSeconds) : 0;
      DBDllClose();
      ::_exit(::write(counts[1], &records, sizeof records) == sizeof records ? 0 : 1);
    }
    if (child > 0) children.push_back(child);
  }
  bool allOpened = true;
  for (size_t p = 0; p < children.size(); ++p) {
    char byte = 0;
    allOpened = ::read(ready[0], &byte, 1) == 1 && byte == 1 && allOpened;
  }
  const std::string start(children.size(), 'g');
  if (::write(go[1], start.data(), start.size()) != static_cast<ssize_t>(start.size())) allOpened = false;
  long total = 0;
  for (size_t p = 0; p < children.size(); ++p) {
    long records = 0;
    if (::read(counts[0], &records, sizeof records) == sizeof records) total += records;
  }
  for (pid_t child : children) ::waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], go[0], go[1], counts[0], counts[1]}) ::close(fd);
  return allOpened ? total / kPhaseSeconds : 0;
}

class Logs {
 public:
  Logs() : server_(testing::TestServer::Syncs::kYes) {}
  Place FreshFile() {
    folders_.push_back(std::make_unique<dvr::testing::TempFolder>());
    CreateLibraryFile(*folders_.back());
    return {folders_.back()->Path(""), ""};
  }
  Place FreshServerLog() { return {"/", server_.NewLog()}; }

 private:
  testing::TestServer server_;
  std::vector<std::unique_ptr<dvr::testing::TempFolder>> folders_;
};

void BM_DBAddRecordFileAgainstServer(benchmark::State& state) {
  Logs logs;
  const Place file = logs.FreshFile();
  const Place server = logs.FreshServerLog();
  double fileOne = 0, serverOne = 0, fileMany = 0, serverMany = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      fileOne += OneProcessRate(file);
      serverOne += OneProcessRate(server);
      fileMany += ManyProcessesRate(file, kProcesses);
      serverMany += ManyProcessesRate(server, kProcesses);
    }
    state.SetIterationTime(kRounds * 4 * kPhaseSeconds);
  }
  state.counters["file_1_process_per_s"] = fileOne / kRounds;
  state.counters["server_1_process_per_s"] = serverOne / kRounds;
  state.counters["file_4_processes_per_s"] = fileMany / kRounds;
  state.counters["server_4_processes_per_s"] = serverMany / kRounds;
}

// Seconds of DBOpenTable over every row of LOG, and of reading each row's ID after it.
std::pair<double, double> OpenAndRead(const Place& place, int rows) {
  if (!Open(place)) return {0, 0};
  const auto begin = Clock::now();
  const int counted = DBOpenTable("SELECT * FROM LOG");
  const auto opened = Clock::now();
  int32_t id = 0;
  long sum = 0;
  for (int i = 0; i < counted; ++i) {
    DBGetIntItem("ID", &id);
    sum += id;
    DBMoveNext();
  }
  const auto read = Clock::now();
  DBCloseTable();
  DBDllClose();
  benchmark::DoNotOptimize(sum);
  if (counted != rows) return {0, 0};
  return {std::chrono::duration<double>(opened - begin).count(), std::chrono::duration<double>(read - opened).count()};
}

void BM_DBOpenTableMillionRows(benchmark::State& state) {
  constexpr int kRows = 1'000'000;
  Logs logs;
  const Place file = logs.FreshFile();
  EngineConnection(file.folder + kDatabaseName, 4096, kWalFullSync)
      .Run("INSERT INTO LOG (ID, LogTime, Event, IP) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
           "WHERE x < " + std::to_string(kRows) + ") SELECT x, '2024-03-05 14:03:07', 'Login', '10.0.0.5' FROM n");
  const Place server = logs.FreshServerLog();
  {
    ServerHandle connection = ConnectToServer(server.server);
    RunServerCommand(connection.get(),
                     ("INSERT INTO log (id, logtime, event, ip) SELECT g, '2024-03-05 14:03:07', 'Login', '10.0.0.5' "
                      "FROM generate_series(1, " + std::to_string(kRows) + ") g").c_str());
    RunServerCommand(connection.get(), "VACUUM ANALYZE log");
  }
  double fileOpen = 0, fileRead = 0, serverOpen = 0, serverRead = 0;
  for (auto _ : state) {
    const auto [fo, fr] = OpenAndRead(file, kRows);
    const auto [so, sr] = OpenAndRead(server, kRows);
    fileOpen += fo;
    fileRead += fr;
    serverOpen += so;
    serverRead += sr;
    state.SetIterationTime(fo + fr + so + sr);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["file_open_s"] = fileOpen / runs;
  state.counters["file_read_s"] = fileRead / runs;
  state.counters["server_open_s"] = serverOpen / runs;
  state.counters["server_read_s"] = serverRead / runs;
}

BENCHMARK(BM_DBAddRecordFileAgainstServer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DBOpenTableMillionRows)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) {
  return dvr::bench::RunAndReport(argc, argv, [](const dvr::bench::Figures& figures) {
    const std::string logging = "BM_DBAddRecordFileAgainstServer/iterations:1/manual_time";
    const double fileOne = figures.Counter(logging, "file_1_process_per_s");
    const double fileMany = figures.Counter(logging, "file_4_processes_per_s");
    if (fileOne > 0 && fileMany > 0) {
      const double serverOne = figures.Counter(logging, "server_1_process_per_s");
      const double serverMany = figures.Counter(logging, "server_4_processes_per_s");
      std::printf("DBAddRecord, 1 process: server %.0f records/s, file %.0f records/s; ratio %.2f\n", serverOne,
                  fileOne, serverOne / fileOne);
      std::printf("DBAddRecord, 4 processes together: server %.0f records/s, file %.0f records/s; ratio %.2f\n",
                  serverMany, fileMany, serverMany / fileMany);
    }
    const std::string opening = "BM_DBOpenTableMillionRows/iterations:3/manual_time";
    const double fileOpen = figures.Counter(opening, "file_open_s");
    if (fileOpen > 0) {
      const double serverOpen = figures.Counter(opening, "server_open_s");
      const double fileRead = figures.Counter(opening, "file_read_s");
      const double serverRead = figures.Counter(opening, "server_read_s");
      std::printf("DBOpenTable of 1M rows: server %.3f s, file %.3f s; ratio %.2f\n", serverOpen, fileOpen,
                  serverOpen / fileOpen);
      std::printf("reading the 1M rows after it: server %.3f s, file %.3f s; ratio %.2f\n", serverRead, fileRead,
                  serverRead / fileRead);
    }
  });
}
