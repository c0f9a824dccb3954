/*
 * Starts the simulator with fork and exec, and learns its port from the first line it prints into
 * a pipe. The constructor returns only once that line has arrived, so clients can connect straight
 * away. Stop ends and reaps the child; pid_ is the shared mark of whether there still is one.
 */
#include "sim/testing/sim_process.h"

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace dvrsim::testing {

namespace {

// The first line the child prints, waiting at most `wait`.
std::string FirstLine(int fd, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  std::string line;
  char c = 0;
  while (std::chrono::steady_clock::now() < until) {
    pollfd readable{fd, POLLIN, 0};
    // Short polls keep the deadline in force while the child prints nothing.
    if (::poll(&readable, 1, 100) <= 0) continue;
    // End of file means the child has exited or closed its output; what was read so far is
    // returned. Reading single bytes leaves anything after the first line in the pipe.
    if (::read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return line;
}

}  // namespace

const char* SimProgram() { return DVRSIM_PROGRAM; }

SimProcess::SimProcess(std::vector<std::string> args) {
  std::vector<std::string> all = {DVRSIM_PROGRAM, "--port", "0", "--user", kUser, "--password", kPassword,
                                  "--admin-user", kAdminUser, "--admin-password", kAdminPassword};
  all.insert(all.end(), args.begin(), args.end());
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("no pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    // The pointers refer to the strings in all, which the child keeps until execv replaces it.
    // execv returns only on failure, and _exit then leaves without running the parent's exit
    // handlers.
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent has closed its own writing end by now; otherwise a child that died early would
  // never show as end of file and the full 10 seconds would pass.
  const std::string line = FirstLine(out[0], std::chrono::seconds(10));
  ::close(out[0]);
  const std::string prefix = "listening on 127.0.0.1:";
  if (!line.starts_with(prefix)) {
    // A constructor that throws gets no destructor call, so the child has to be stopped here.
    // After a failed fork there is no child and this does nothing.
    Stop();
    throw std::runtime_error("dvrsim did not start: \"" + line + "\"");
  }
  port_ = std::stoi(line.substr(prefix.size()));
}

SimProcess::~SimProcess() { Stop(); }

int SimProcess::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Zero means the child is still running; the call that sees it finished also reaps it.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      // Forgetting the number makes a second Stop return -1 without signalling a process that
      // might since have received the same number.
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  // A child ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<httplib::Client> SimProcess::Client(const std::string& user, const std::string& password) const {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
  // An empty user leaves the Authorization header out altogether, which differs from sending wrong
  // credentials.
  if (!user.empty()) client->set_basic_auth(user.c_str(), password.c_str());
  client->set_connection_timeout(5);
  client->set_read_timeout(10);
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  return client;
}

std::unique_ptr<httplib::Client> SimProcess::AdminClient() const { return Client(kAdminUser, kAdminPassword); }

}  // namespace dvrsim::testing
