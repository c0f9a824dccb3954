// Formatting SYSTEMTIME.
#include "host/src/core/time_text.h"

#include <cstdio>

namespace dvrview {

// Turns a SYSTEMTIME into zero-padded text for display, leaving out its weekday and milliseconds.
std::string TimeText(const SYSTEMTIME& time) {
  // Six 16-bit fields of up to five digits, five separators and the terminator need 36 bytes at
  // most.
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{time.wYear}, unsigned{time.wMonth},
                unsigned{time.wDay}, unsigned{time.wHour}, unsigned{time.wMinute}, unsigned{time.wSecond});
  return text;
}

}  // namespace dvrview
