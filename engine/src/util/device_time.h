// The device time as the device writes it: "YYYY-MM-DD HH:MM:SS.mmm".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dvr/types.h"

namespace dvrengine {

// Reads a device time (milliseconds optional); nothing when the text is not
// one or a field is out of its range.
std::optional<SYSTEMTIME> ParseDeviceTime(std::string_view text);
// "YYYY-MM-DD HH:MM:SS.mmm"
std::string FormatDeviceTime(const SYSTEMTIME& time);
// Milliseconds since 1970-01-01 of a date and time (no time zone), for differences.
long long DeviceTimeMs(const SYSTEMTIME& time);
// The date and time of such a count, day of the week filled in.
SYSTEMTIME SystemTimeOfMs(long long ms);
// True when every field is in its range (years 1..9999, days 1..31).
bool IsValidDeviceTime(const SYSTEMTIME& time);
// The day of the week of a date, 0 = Sunday.
int DayOfWeek(int year, int month, int day);

}  // namespace dvrengine
