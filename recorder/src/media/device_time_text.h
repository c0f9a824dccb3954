// The device time the stream engine writes beside each piece of recording
// data, as text "YYYY-MM-DD HH:MM:SS.mmm" (the milliseconds may be absent).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace capturo {

// Milliseconds since 1970-01-01 of the calendar time in text, which is read
// up to its first NUL; nothing when it is not such a time (or lies before
// 1970 or after 9999).
std::optional<int64_t> ParseDeviceTime(std::string_view text);

}  // namespace capturo
