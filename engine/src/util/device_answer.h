// The device framing of an answer body: a status line ("0" when done), "OK",
// then key=value lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dvrengine {

struct DeviceAnswer {
  std::vector<std::pair<std::string, std::string>> values;  // in arrival order

  // The value of the first line with this key, or nothing.
  std::optional<std::string_view> Find(std::string_view key) const;
  // The value read as a decimal integer, or fallback when missing or not a number.
  long Number(std::string_view key, long fallback) const;
};

// The key=value lines of an answer that is framed as done; nothing for a
// refusal or anything else. Empty lines are skipped, a carriage return before
// a line feed is dropped, lines without "=" are ignored.
std::optional<DeviceAnswer> ParseDeviceAnswer(std::string_view body);

// True when the answer is framed as done ("0", then "OK").
bool IsDoneAnswer(std::string_view body);

}  // namespace dvrengine
