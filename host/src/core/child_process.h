// A program dvrview runs beside itself (the simulator, the database tool):
// its standard output read line by line with a bound on every wait, and the
// process always reaped - at Stop, in the destructor, and by the kernel's
// parent-death signal should dvrview itself be killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace dvrview {

class ChildProcess {
 public:
  // Starts argv[0] with argv; its standard output comes to this process,
  // its standard error is dvrview's. HostError when it cannot be started.
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The next line of its output without the line end; nullopt when none
  // came within limit or the output ended.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit);

  // Waits up to limit for it to end by itself: its exit status (128 + the
  // signal when a signal ended it), or nullopt while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds limit);

  // Asks it to end (SIGTERM), waits up to grace, then kills it. Its exit
  // status as Wait gives it; the same value again on later calls.
  int Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

 private:
  std::optional<int> Reap(bool block);

  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;  // output read past the last line given out
  bool outputEnded_ = false;
  std::optional<int> status_;
};

// Runs a program to its end (at most limit, then it is killed) and gives its
// exit status and output. HostError when it cannot be started.
struct FinishedProgram {
  int status = -1;
  std::string output;
};
FinishedProgram RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace dvrview
