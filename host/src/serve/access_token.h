// The page's access token: made from the system's random source when the
// server starts, and compared in constant time with what a request carries
// (the X-Access-Token header, the access cookie or the first page's ?token=).
#pragma once

#include <string>
#include <string_view>

namespace dvrview {

inline constexpr const char* kAccessCookie = "dvrview_access";
inline constexpr const char* kAccessHeader = "X-Access-Token";

class AccessToken {
 public:
  // 32 random bytes as 64 hexadecimal digits; HostError when the system's
  // random source does not give them.
  AccessToken();
  explicit AccessToken(std::string token) : token_(std::move(token)) {}

  const std::string& text() const { return token_; }
  // Whether candidate is the token, in a time that does not depend on where
  // they differ.
  bool Matches(std::string_view candidate) const;

 private:
  std::string token_;
};

// The value of cookie `name` in a Cookie header; empty when there is none.
std::string CookieValue(std::string_view header, std::string_view name);

}  // namespace dvrview
