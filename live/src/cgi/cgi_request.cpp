// Device base URLs, credentials, and one CGI request through the engine.
#include "live/src/cgi/cgi_request.h"

#include <algorithm>
#include <climits>

namespace onwatch {

std::string DeviceBaseUrl(std::string_view address, unsigned port) {
  return DeviceBaseUrl(address, std::to_string(port));
}

std::string DeviceBaseUrl(std::string_view address, std::string_view port) {
  std::string url = "http://";
  url.append(address).append(":").append(port).append("/cgi-bin/");
  return url;
}

std::string Credentials(std::string_view userName, std::string_view password) {
  std::string text(userName);
  text.append(":").append(password);
  return text;
}

CgiExchange::CgiExchange(size_t capacity) : buffer_(std::min<size_t>(capacity, INT_MAX - 1) + 1, '\0') {}

int CgiExchange::Request(const Engine& engine, int session, const std::string& credentials, const std::string& url) {
  std::fill(buffer_.begin(), buffer_.end(), '\0');
  received_ = 0;
  const int capacity = static_cast<int>(buffer_.size() - 1);
  int length = capacity;
  int result = engine.CgiRequest(session, credentials.c_str(), url.c_str(), buffer_.data(), &length);
  // An engine that reports more than it was given room for is not believed.
  if (result == 1) received_ = static_cast<size_t>(std::clamp(length, 0, capacity));
  return result;
}

}  // namespace onwatch
