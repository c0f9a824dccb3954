// The misbehaviour the admin path switches on: refused logins, delayed
// answers and malformed answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dvrsim {

enum class MalformMode {
  kNone,
  kNoStatus,  // the key=value lines without the status line and "OK"
  kHuge,      // a 2 MiB body
  kClose,     // the connection closed halfway through the answer
  kDrip,      // one byte every 100 ms
};

std::optional<MalformMode> MalformModeNamed(std::string_view name);  // "no-status", "huge", "close", "drip"
std::string_view NameOf(MalformMode mode);

struct Faults {
  int64_t refuseLoginsUntil = 0;  // steady-clock milliseconds
  int delayMs = 0;
  MalformMode malformMode = MalformMode::kNone;
  int malformCount = 0;

  // The mode for the next CGI answer, counting it; kNone when none is due.
  MalformMode TakeMalform() {
    if (malformCount <= 0 || malformMode == MalformMode::kNone) return MalformMode::kNone;
    --malformCount;
    return malformMode;
  }
};

int64_t SteadyMilliseconds();

}  // namespace dvrsim
