// dvrsim run for a test: a child process on a free loopback port (the port
// read from its first line), stopped by the destructor; its pages and admin
// path read over HTTP. Every wait has a bound.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace dvrengine::testing {

inline constexpr const char* kSimUser = "admin";
inline constexpr const char* kSimPassword = "admin-pw";

class SimDevice {
 public:
  // dvrsim --port 0 with the accounts above, then args.
  explicit SimDevice(std::vector<std::string> args = {});
  ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  int port() const { return port_; }
  // A device page with the supervisor's credentials: its body, empty without an answer.
  std::string Page(const std::string& target) const;
  // The admin path: a GET, or a POST with an empty body.
  std::string AdminGet(const std::string& target) const;
  std::string AdminPost(const std::string& target) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace dvrengine::testing
