// Text of a date-time value: the C library's strftime codes, plus codes for
// the parts of a second that strftime does not know:
//   %s  milliseconds, three digits      %#s  milliseconds, no leading zeros
//   %u  microseconds (within the ms)    %#u  the same, no leading zeros
//   %n  nanoseconds (within the us)     %#n  the same, no leading zeros
// These take the place of strftime's own %s, %u and %n. "%%" stays a literal
// percent sign, so "%%s" is the text "%s".
#pragma once

#include <span>
#include <string_view>

#include "live/src/datetime/date_time_value.h"

namespace onwatch {

inline constexpr std::string_view kInvalidDateTimeText = "Invalid datetime";

// Writes the text of value by format into buffer, NUL-terminated, and returns
// buffer.data(). Returns nullptr, leaving buffer untouched, when buffer is
// empty or value is null. An invalid value gives "Invalid datetime" (cut to
// fit). The format is cut to the buffer's size first; a sub-second code whose
// replacements would make the format too long for the buffer is left to
// strftime. When the final text does not fit, the buffer holds an empty text.
// Allocates nothing for buffers of up to 256 bytes.
char* FormatDateTime(const DateTimeValue& value, std::span<char> buffer, std::string_view format);

}  // namespace onwatch
