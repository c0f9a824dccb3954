// One viewer of a fleet, for the fleet test: it initialises the library on
// the server it is given and then, by its mode,
//   log NAME COUNT THREADS  logs COUNT downloads named NAME-i, from THREADS threads
//   rearrange SECONDS       runs full maintenance runs one after another
//   probe NAME SECONDS      logs a login named NAME-i, then looks it up, again
//                           and again; prints "ok MS" or "failed MS" for each
//                           (MS: the wall clock in milliseconds), and "ok" runs
//                           are the acknowledged records, named on their lines
//   logdb_fleet_host CONNECTION MODE ARGUMENTS...
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dvr/ledgerly.h"

namespace {

long long WallMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Say(const std::string& text) {
  const std::string line = text + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(5);
}

void LogDownloads(const std::string& name, int count, int threads) {
  std::vector<std::thread> loggers;
  for (int t = 0; t < threads; ++t) {
    loggers.emplace_back([&, t] {
      for (int i = t; i < count; i += threads) {
        DvrDownloadLogEntry entry{};
        std::snprintf(entry.address, sizeof entry.address, "%s-%d", name.c_str(), i);
        std::snprintf(entry.hostName, sizeof entry.hostName, "%s", name.c_str());
        std::snprintf(entry.filePath, sizeof entry.filePath, "/downloads/%s-%d", name.c_str(), i);
        DBAddRecord(DVR_LOG_DOWNLOAD, &entry);
      }
    });
  }
  for (std::thread& logger : loggers) logger.join();
}

void Probe(const std::string& name, int seconds) {
  const long long end = WallMilliseconds() + seconds * 1000LL;
  for (int i = 0; WallMilliseconds() < end; ++i) {
    const std::string text = name + "-" + std::to_string(i);
    DBAddRecord(DVR_LOG_LOGIN, text.c_str());
    const std::string query = "SELECT ID FROM LOG WHERE IP = '" + text + "'";
    const bool stored = DBOpenTable(query.c_str()) == 1;
    DBCloseTable();
    Say(std::string(stored ? "ok " : "failed ") + std::to_string(WallMilliseconds()) + " " + text);
    if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  DBSetServer(argv[1]);
  if (DBDllInitial("/nonexistent/", "DvrData.mdb") != 1) return 3;
  const std::string mode = argv[2];
  if (mode == "log" && argc == 6) {
    LogDownloads(argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  } else if (mode == "rearrange" && argc == 4) {
    const long long end = WallMilliseconds() + std::atoi(argv[3]) * 1000LL;
    int runs = 0;
    while (WallMilliseconds() < end) runs += DBRearrange(1);
    Say("runs " + std::to_string(runs));
  } else if (mode == "probe" && argc == 5) {
    Probe(argv[3], std::atoi(argv[4]));
  } else {
    return 2;
  }
  DBDllClose();
  return 0;
}
