// HTTP Basic credentials taken out of an Authorization header.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dvrsim {

struct Credentials {
  std::string user;
  std::string password;
};

// "Basic <base64 of user:password>"; nothing for any other header.
std::optional<Credentials> BasicCredentials(std::string_view header);

}  // namespace dvrsim
