// The database password that the build sets (LEDGERLY_DEFAULT_PASSWORD): the
// library's until a host calls DBSetPassword, and the tool's unless told.
#pragma once

#include <string_view>

namespace ledgerly {

std::string_view DefaultPassword();

}  // namespace ledgerly
