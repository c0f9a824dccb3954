// A host that never calls DBDllClose: it initialises the library on the
// database in the folder it is given, logs one record, optionally starts
// threads that go on logging, and returns from main while they still do.
// Each record whose DBAddRecord returned before the host began to exit is
// written to standard output, one line each.
//
//   logdb_exit_host FOLDER THREADS
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dvr/ledgerly.h"

namespace {

std::atomic<bool> exiting{false};

// A record counts as acknowledged only when its call returned before the exit
// began: a call made once the library has shut down for the exit does nothing.
void Acknowledge(const std::string& text) {
  if (exiting.load()) return;
  const std::string line = text + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (DBDllInitial(argv[1], "DvrData.mdb") != 1) return 3;
  DBAddRecord(DVR_LOG_LOGIN, "main");
  Acknowledge("main");

  const int threads = std::atoi(argv[2]);
  for (int t = 0; t < threads; ++t) {
    // Detached: they are still logging when the process exits.
    std::thread([t] {
      for (int i = 0;; ++i) {
        const std::string text = "t" + std::to_string(t) + "-" + std::to_string(i);
        DBAddRecord(DVR_LOG_LOGIN, text.c_str());
        Acknowledge(text);
      }
    }).detach();
  }
  if (threads > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  exiting.store(true);
  return 0;
}
