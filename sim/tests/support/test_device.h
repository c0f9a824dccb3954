// A simulated device in the test's own process, asked through HandleRequest
// exactly as the HTTP server asks it, with users of every group.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sim/src/device/device.h"
#include "sim/src/protocol/request.h"

namespace dvrsim::testing {

// "supervisor" (admin), "user", "guest" and "nobody" accounts, each with the
// password "<name>-pw"; the admin path's account is "simadmin"/"admin-pw".
class TestDevice {
 public:
  explicit TestDevice(int type, std::string statePath = "");

  // The answer to target (path and query) asked as user.
  Answer Ask(std::string_view target, std::string_view user = "admin", std::string_view method = "GET");
  // Only the body, which must be an accepted device answer.
  std::string Body(std::string_view target, std::string_view user = "admin");
  Answer Admin(std::string_view target, std::string_view method = "POST");

  Device& device() { return *device_; }

 private:
  std::unique_ptr<Device> device_;
};

std::string PasswordOf(std::string_view user);
std::string BasicHeader(std::string_view user, std::string_view password);

}  // namespace dvrsim::testing
