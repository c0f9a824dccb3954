// Starting, reading and reaping child processes.
#include "host/src/core/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "host/src/core/host_error.h"

namespace dvrview {

namespace {

using Clock = std::chrono::steady_clock;

// Starts a child with its standard output on a pipe, hands that output out line by line and
// collects the exit status once. ReadLine, Wait and RunProgram turn their limit into a fixed end
// time, so retries do not extend it; MillisecondsLeft gives what remains, stopping at 0 because
// poll takes a negative time-out as no limit. Reap alone calls waitpid, and the status it stores
// is what later calls of Wait and Stop return.
int MillisecondsLeft(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) throw HostError("no program to run");
  // Everything the child needs is made before fork: after it, only calls
  // that are safe in a copy of a threaded process.
  std::vector<std::string> arguments = argv;
  // These point into the strings of arguments, which must stay unchanged until execv has used
  // them.
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const pid_t parent = getpid();

  int pipeEnds[2];
  // O_CLOEXEC closes both ends at execv, while the copy that dup2 puts on standard output does not
  // carry the flag and stays open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw HostError(std::string("cannot make a pipe: ") + std::strerror(errno));
  pid_ = fork();
  if (pid_ < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    throw HostError("cannot start " + argv[0] + ": " + std::strerror(errno));
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the parent died before the line above
    dup2(pipeEnds[1], STDOUT_FILENO);
    execv(pointers[0], pointers.data());
    // execv returns only on failure, so a program that cannot be run shows up as exit status 127.
    _exit(127);
  }
  // With this end left open here, read would not report the end of the output after the child has
  // gone.
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
  Stop();
  if (output_ >= 0) close(output_);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    // Tested after the search for a line end, so lines already in pending_ are still given out
    // once the pipe has ended.
    if (outputEnded_) return std::nullopt;
    pollfd readable{output_, POLLIN, 0};
    const int ready = poll(&readable, 1, MillisecondsLeft(until));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[512];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      outputEnded_ = true;
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(got));
  }
}

std::optional<int> ChildProcess::Reap(bool block) {
  // waitpid can collect a child only once, so the first status is kept and returned from then on.
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done != pid_) return std::nullopt;
  // An exit with 3 gives 3; an end by SIGTERM, signal 15, gives 143.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    // Asked before the clock is read, so a limit of 0 still notices a child that has already
    // ended.
    if (std::optional<int> status = Reap(false)) return status;
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return -1;
  // Once the child is reaped the system may give its pid to another process, so no signal may be
  // sent after that.
  if (status_) return *status_;
  kill(pid_, SIGTERM);
  if (std::optional<int> status = Wait(grace)) return *status;
  // SIGKILL cannot be caught or ignored, so the Reap below may block.
  kill(pid_, SIGKILL);
  return Reap(true).value_or(-1);
}

FinishedProgram RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  ChildProcess child(argv);
  FinishedProgram finished;
  const auto until = Clock::now() + limit;
  while (std::optional<std::string> line = child.ReadLine(std::chrono::milliseconds(MillisecondsLeft(until)))) {
    finished.output += *line + "\n";
  }
  const std::optional<int> status = child.Wait(std::chrono::milliseconds(MillisecondsLeft(until)));
  finished.status = status ? *status : child.Stop(std::chrono::milliseconds(0));
  // A program stopped at the limit reports -1, whatever status Stop got from it.
  if (!status) finished.status = -1;
  return finished;
}

}  // namespace dvrview
