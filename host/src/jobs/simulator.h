// dvrsim run by the demo: a child process on a free loopback port whose
// accounts are made up by dvrsim itself and read from its first lines, so
// that no password appears on a command line; and its admin path, through
// which the demo provokes a loss and reads what the device received.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/src/core/child_process.h"
#include "host/src/jobs/device_login.h"

namespace dvrview {

class Simulator {
 public:
  // Starts program (dvrsim) with args; HostError when it does not announce
  // its port and accounts within a few seconds.
  Simulator(const std::string& program, const std::vector<std::string>& args);
  ~Simulator();

  const DeviceLogin& login() const { return login_; }
  pid_t pid() const { return child_.pid(); }

  // The admin path: a GET, or a POST with an empty body. The answer's body;
  // HostError when it does not answer with HTTP 200.
  std::string AdminGet(const std::string& target) const;
  std::string AdminPost(const std::string& target) const;

  // Stops it: its exit status.
  int Stop() { return child_.Stop(); }

 private:
  std::string Admin(const std::string& method, const std::string& target) const;

  ChildProcess child_;
  DeviceLogin login_;
  std::string adminUser_;
  std::string adminPassword_;
};

// The text value of "key" in a flat JSON answer of the admin path; empty
// when there is none.
std::string JsonTextValue(const std::string& json, const std::string& key);

}  // namespace dvrview
