// The "user:password" text the libraries hand over with each request.
#pragma once

#include <string>
#include <string_view>

namespace dvrengine {

struct Credentials {
  std::string user;
  std::string password;
};

// Splits at the first ":"; a text without one is a user name with an empty password.
Credentials SplitCredentials(std::string_view text);

// The value of an Authorization header for HTTP Basic.
std::string BasicAuthorization(const Credentials& credentials);

}  // namespace dvrengine
