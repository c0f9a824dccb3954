/*
 * Turns the text of an Authorization header into a user name and a password, giving nothing as
 * soon as one step of the decoding fails.
 */
#include "sim/src/protocol/credentials.h"

#include "sim/src/text/words.h"

namespace dvrsim {

std::optional<Credentials> BasicCredentials(std::string_view header) {
  if (!StartsWithNoCase(header, "Basic ")) return std::nullopt;
  header.remove_prefix(6);
  while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
  std::optional<std::string> decoded = Base64Decode(header);
  if (!decoded) return std::nullopt;
  // The first colon divides the two, so a password may contain colons: "ann:a:b" gives the user
  // "ann" and the password "a:b".
  size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return Credentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

}  // namespace dvrsim
