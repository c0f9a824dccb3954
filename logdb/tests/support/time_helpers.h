// Date-times for tests.
#pragma once

#include <cstdio>
#include <string>

#include "dvr/platform.h"
#include "dvr/types.h"

namespace ledgerly::testing {

// Builds SYSTEMTIME values from plain numbers or the local clock and renders them as text to the
// second. Fields that Time does not take, the weekday and milliseconds, stay zero, and no range is
// checked: Time(2024, 2, 30) keeps that impossible date as given.
inline SYSTEMTIME Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  return time;
}

inline SYSTEMTIME LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// The stored form of a date-time: "YYYY-MM-DD HH:MM:SS".
inline std::string Stored(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

}  // namespace ledgerly::testing
