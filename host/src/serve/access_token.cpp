// Making and checking the access token.
#include "host/src/serve/access_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "host/src/core/host_error.h"

namespace dvrview {

AccessToken::AccessToken() {
  std::array<uint8_t, 32> bytes{};
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw HostError("the system's random source gives no bytes for the access token");
    filled += static_cast<size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  for (uint8_t byte : bytes) {
    token_ += kDigits[byte >> 4];
    token_ += kDigits[byte & 0xF];
  }
}

bool AccessToken::Matches(std::string_view candidate) const {
  // Every byte of the token is looked at whatever the candidate holds, so the
  // time taken tells nothing of how much of it was right.
  uint8_t difference = candidate.size() == token_.size() ? 0 : 1;
  for (size_t i = 0; i < token_.size(); ++i) {
    const char other = i < candidate.size() ? candidate[i] : '\0';
    difference |= static_cast<uint8_t>(token_[i] ^ other);
  }
  return difference == 0;
}

std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) return std::string(pair.substr(equals + 1));
  }
  return {};
}

}  // namespace dvrview
