// Running dvrview and collecting what it printed.
#include "host/tests/support/dvrview_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

// Forks and executes dvrview with its two outputs on pipes, then gathers them in one loop that
// also watches the clock. Both run functions go through Run and differ only in the signal, its
// delay and the environment entries they pass. The exit status is collected after the loop, once
// both pipes have closed or the loop has given up. ProcessExists stands apart and asks the kernel
// and /proc about a process id.
extern char** environ;

namespace dvrview::testing {

namespace {

using Clock = std::chrono::steady_clock;

ProgramRun Run(const std::vector<std::string>& args, const std::vector<std::string>& env, int signal,
               std::chrono::milliseconds signalAfter, std::chrono::seconds limit) {
  std::vector<std::string> argv = {DvrviewProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers lead into the strings of argv, so argv must be complete before this and stay
  // unchanged until execve.
  std::vector<char*> argp;
  for (std::string& arg : argv) argp.push_back(arg.data());
  argp.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("no fork");
  if (pid == 0) {
    // The duplicates lack close-on-exec and survive execve, while the four original pipe ends
    // close there.
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  // While the parent held a write end, read would never report end of file and the loop would run
  // to its time bound.
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  // Signal 0 means none is to be sent, so it counts as already sent.
  bool signalled = signal == 0;
  int open = 2;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  bool killed = false;
  while (open > 0) {
    const auto elapsed = Clock::now() - start;
    // A child of dvrview that outlived it could hold the pipes open.
    if (elapsed >= limit + std::chrono::seconds(5)) break;
    if (!signalled && elapsed >= signalAfter) {
      kill(pid, signal);
      signalled = true;
    }
    if (elapsed >= limit && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // The 50 ms wait keeps the time checks above running even when dvrview prints nothing.
    if (poll(fds, 2, 50) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // For example, exit code 3 gives 3, and an end by SIGTERM (15) gives 143.
  run.status = killed ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace

const char* DvrviewProgram() { return DVRVIEW_PROGRAM; }
const char* LedgerlyDbProgram() { return LEDGERLY_DB_PROGRAM; }

ProgramRun RunDvrview(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      std::chrono::seconds limit) {
  return Run(args, env, 0, {}, limit);
}

ProgramRun RunDvrviewAndSignal(const std::vector<std::string>& args, int signal, std::chrono::milliseconds after,
                               std::chrono::seconds limit) {
  return Run(args, {}, signal, after, limit);
}

bool ProcessExists(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  // A zombie still answers kill(); its state in /proc says it is gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The name in parentheses may itself hold ")", so the last one counts; in "42 (a) b) Z 1" the
  // state follows two characters after it.
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

}  // namespace dvrview::testing
