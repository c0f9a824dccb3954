// Date-time checks on SYSTEMTIME, the stopwatch and the space trimmer.
#pragma once

#include <cstdint>

#include "dvr/types.h"

namespace dvr {

// Year 0..9999, month 1..12, day 1..31, hour 0..23, minute and second 0..59.
// The day is not checked against the length of the month.
int IsValidDateTime(int year, int month, int day, int hour, int minute, int second);
int IsValidSystemTime(const SYSTEMTIME& time);

// 1 if a is later, -1 if earlier, 0 if equal, comparing year to second.
int CompareDateTime(const SYSTEMTIME& a, const SYSTEMTIME& b);

enum ElapsedUnit : uint8_t { kSeconds = 1, kMilliseconds = 2, kMicroseconds = 3 };

// setMark nonzero: stores the present reading of the monotonic counter in
// *mark and returns 1. Otherwise returns |now - *mark| in the unit (1 s,
// 2 ms, anything else us), truncated.
int64_t ElapsedTime(uint64_t* mark, int setMark, uint8_t unit);

// Removes leading and trailing spaces (code 32) in place.
void TrimSpaces(char* text);

}  // namespace dvr
