// One CGI exchange with a device through the engine: the base URL and
// credentials text of the protocol, a zero-filled answer buffer of the
// request's capacity, and the received bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "live/src/state/engine.h"

namespace onwatch {

// "http://<address>:<port>/cgi-bin/"
std::string DeviceBaseUrl(std::string_view address, unsigned port);
// The same with the port as text, for a device that has no session.
std::string DeviceBaseUrl(std::string_view address, std::string_view port);
// "<user>:<password>"
std::string Credentials(std::string_view userName, std::string_view password);

class CgiExchange {
 public:
  // capacity: the most bytes the answer may have.
  explicit CgiExchange(size_t capacity);

  // Performs the request; returns the engine's answer (1 = answered).
  int Request(const Engine& engine, int session, const std::string& credentials, const std::string& url);
  // The bytes received by the last answered request (never more than the capacity).
  std::string_view body() const { return std::string_view(buffer_.data(), received_); }

 private:
  std::vector<char> buffer_;  // capacity + 1, so the answer is always terminated
  size_t received_ = 0;
};

}  // namespace onwatch
