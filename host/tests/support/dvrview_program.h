// dvrview run as a program by the tests: its exit status, standard output
// and standard error, with a bound on how long it may take.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace dvrview::testing {

struct ProgramRun {
  int status = -1;       // exit status; 128 + signal when a signal ended it; -1 when it had to be killed
  std::string out;
  std::string err;
  double seconds = 0;
};

// The dvrview and ledgerly-db this build made.
const char* DvrviewProgram();
const char* LedgerlyDbProgram();

// Runs dvrview with args; env entries ("NAME=value") are added to the
// environment. Killed when it runs longer than limit.
ProgramRun RunDvrview(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                      std::chrono::seconds limit = std::chrono::seconds(60));

// Runs dvrview with args and sends it `signal` after `after`; then as RunDvrview.
ProgramRun RunDvrviewAndSignal(const std::vector<std::string>& args, int signal, std::chrono::milliseconds after,
                               std::chrono::seconds limit = std::chrono::seconds(30));

// Whether text holds part.
inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether a process of that id still exists (and is not a zombie of ours).
bool ProcessExists(pid_t pid);

}  // namespace dvrview::testing
