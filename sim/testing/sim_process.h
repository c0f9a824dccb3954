// For tests and benchmarks: dvrsim run as a child process on a free loopback port, stopped by the test
// (and, if the test forgets, by the destructor). Every wait has a bound.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Client;
}

namespace dvrsim::testing {

// The dvrsim program this build made.
const char* SimProgram();

inline constexpr const char* kUser = "admin";
inline constexpr const char* kPassword = "admin-pw";
inline constexpr const char* kAdminUser = "simadmin";
inline constexpr const char* kAdminPassword = "sim-pw";

class SimProcess {
 public:
  // dvrsim --port 0 with the accounts above and `args`.
  explicit SimProcess(std::vector<std::string> args = {});
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Sends SIGTERM and waits (at most 10 s): the exit status, or -1.
  int Stop();

  // A client of the device with the user's credentials (none for an empty user).
  std::unique_ptr<httplib::Client> Client(const std::string& user = kUser, const std::string& password = kPassword) const;
  std::unique_ptr<httplib::Client> AdminClient() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace dvrsim::testing
