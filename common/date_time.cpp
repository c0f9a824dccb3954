// Validation and ordering of SYSTEMTIME date-times.
#include "common/date_time.h"

namespace dvr {

int IsValidDateTime(int year, int month, int day, int hour, int minute, int second) {
  return year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
         hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

int IsValidSystemTime(const SYSTEMTIME& time) {
  return IsValidDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

int CompareDateTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // Day of week and milliseconds take no part in the order.
  const WORD left[] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond};
  const WORD right[] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond};
  for (int i = 0; i < 6; ++i) {
    if (left[i] != right[i]) return left[i] > right[i] ? 1 : -1;
  }
  return 0;
}

}  // namespace dvr
