// Answers spoiled on purpose: the bodies of the malformed-answer faults that
// can be made without the connection (no status line, a 2 MiB body).
#pragma once

#include <string>
#include <string_view>

namespace dvrsim {

inline constexpr size_t kHugeBodyBytes = 2 * 1024 * 1024;

// The key=value lines only: the status line and "OK" (or the refusal text) left out.
std::string WithoutStatus(std::string_view body);
// The answer followed by filler lines up to exactly kHugeBodyBytes.
std::string HugeBody(std::string_view body);

}  // namespace dvrsim
