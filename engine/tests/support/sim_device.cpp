// Running dvrsim as a child process.
#include "engine/tests/support/sim_device.h"

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace dvrengine::testing {

namespace {

// Starts dvrsim, learns its port from the line it prints, and talks to it over HTTP. Device pages
// are asked for with the user account and admin paths with a separate admin account, each call
// through a client of its own. The process lives as long as the object, and a start that fails
// ends it before the exception leaves.
constexpr const char* kAdminUser = "simadmin";
constexpr const char* kAdminPassword = "sim-pw";

std::string FirstLine(int fd, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  std::string line;
  while (std::chrono::steady_clock::now() < until) {
    pollfd readable{fd, POLLIN, 0};
    // Polling in 100 ms steps lets the loop look at the deadline even when nothing is printed. A
    // line cut off by the deadline is returned as far as it came.
    if (poll(&readable, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    line.push_back(c);
  }
  return line;
}

httplib::Client ClientOf(int port, const char* user, const char* password) {
  httplib::Client client("127.0.0.1", port);
  client.set_basic_auth(user, password);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  return client;
}

}  // namespace

SimDevice::SimDevice(std::vector<std::string> args) {
  std::vector<std::string> all = {DVRSIM_PROGRAM, "--port", "0", "--user", kSimUser, "--password", kSimPassword,
                                  "--admin-user", kAdminUser, "--admin-password", kAdminPassword};
  all.insert(all.end(), args.begin(), args.end());
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("no pipe");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must stay unchanged until execv; the list
    // has to end in a null pointer.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  const std::string line = FirstLine(out[0], std::chrono::seconds(10));
  close(out[0]);
  const std::string prefix = "listening on 127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) {
    // A constructor that throws gets no destructor call, so the child is stopped and collected
    // here.
    this->~SimDevice();
    throw std::runtime_error("dvrsim did not start: " + line);
  }
  port_ = std::stoi(line.substr(prefix.size()));
}

SimDevice::~SimDevice() {
  // This guard matters: kill with a pid of -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

std::string SimDevice::Page(const std::string& target) const {
  auto client = ClientOf(port_, kSimUser, kSimPassword);
  auto answer = client.Get(target.c_str());
  // Only a missing answer gives an empty string here; an error status still returns the body sent
  // with it.
  return answer ? answer->body : std::string();
}

std::string SimDevice::AdminGet(const std::string& target) const {
  auto client = ClientOf(port_, kAdminUser, kAdminPassword);
  auto answer = client.Get(target.c_str());
  return answer ? answer->body : std::string();
}

std::string SimDevice::AdminPost(const std::string& target) const {
  auto client = ClientOf(port_, kAdminUser, kAdminPassword);
  auto answer = client.Post(target.c_str(), "", "text/plain");
  return answer ? answer->body : std::string();
}

}  // namespace dvrengine::testing
