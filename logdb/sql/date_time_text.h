// Date-times as the database holds them: text in the one canonical form
// "YYYY-MM-DD HH:MM:SS", whose byte order is the chronological order, so that
// comparisons and ORDER BY on date-time columns are right. Callers write
// date-times as year-month-day hour:minute:second with or without leading
// zeros; this file parses that form and converts to and from SYSTEMTIME.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dvr/types.h"

namespace ledgerly {

// Small and trivially copyable: a cursor holds one for every date-time it read.
struct DateTime {
  std::int16_t year = 0;
  std::int16_t month = 0;
  std::int16_t day = 0;
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// 19 characters and a NUL.
using CanonicalDateTimeText = std::array<char, 20>;

// "Y-M-D", "Y-M-D H:M" or "Y-M-D H:M:S" (year up to 4 digits, the other fields
// up to 2, leading zeros optional, spaces around allowed) naming a moment:
// year 0..9999, month 1..12, a day the month has (29 February in leap years
// only), hour 0..23, minute and second 0..59.
std::optional<DateTime> ParseDateTimeText(std::string_view text);

// Only the canonical form "YYYY-MM-DD HH:MM:SS" naming a moment.
std::optional<DateTime> ParseCanonicalDateTime(std::string_view text);

CanonicalDateTimeText FormatCanonical(const DateTime& value);

// Day of week and milliseconds are dropped. Empty when it names no moment.
std::optional<DateTime> FromSystemTime(const SYSTEMTIME& time);

// Milliseconds 0, day of week computed from the date.
SYSTEMTIME ToSystemTime(const DateTime& value);

// "Y-M-D H:M:S" in decimal without leading zeros (7:05:09 on 2 September
// 2024 is "2024-9-2 7:5:9"): how the library writes a date-time into the
// statements it builds.
std::string StatementDateTime(const SYSTEMTIME& time);

}  // namespace ledgerly
