// Date-time arithmetic on SYSTEMTIME values as calendar time (no time zone),
// so that a recording's times run on evenly from its start time.
#pragma once

#include <cstdint>

#include "dvr/types.h"

namespace capturo {

// Milliseconds since 1970-01-01 00:00:00 of the calendar time t.
int64_t ToMilliseconds(const SYSTEMTIME& t);

// The calendar time ms milliseconds after 1970-01-01, day of week filled in.
SYSTEMTIME FromMilliseconds(int64_t ms);

inline SYSTEMTIME AddMilliseconds(const SYSTEMTIME& t, int64_t ms) { return FromMilliseconds(ToMilliseconds(t) + ms); }

}  // namespace capturo
