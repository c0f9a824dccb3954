// The requests the device received, oldest first, for the admin path. Values
// of password items are kept out of it.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace dvrsim {

struct LoggedRequest {
  std::string method;
  std::string target;  // path with query, passwords replaced by "***"
  std::string user;    // empty when none was given
  std::string status;  // the answer's status: the device status line, or the HTTP status
};

class RequestLog {
 public:
  static constexpr size_t kMostRequests = 10000;

  void Add(std::string_view method, std::string_view target, std::string_view user, std::string_view status);
  const std::deque<LoggedRequest>& all() const { return requests_; }

 private:
  std::deque<LoggedRequest> requests_;
};

// The target with the value of every query item whose name says password
// ("pwd", "password", any case) replaced by "***".
std::string RedactPasswords(std::string_view target);

}  // namespace dvrsim
