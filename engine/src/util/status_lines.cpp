// Writing status texts.
#include "engine/src/util/status_lines.h"

#include <cstdio>

namespace dvrengine {

// Builds a status text in one string. Numbers, dates and durations are turned into text first and
// then go through the string_view Add, the one place that writes to text_, so its line feed
// replacement covers every value; the key is appended unchanged.
StatusLines& StatusLines::Add(std::string_view key, std::string_view value) {
  text_.append(key);
  text_.push_back('=');
  for (char c : value) text_.push_back(c == '\n' ? ' ' : c);
  text_.push_back('\n');
  return *this;
}

StatusLines& StatusLines::Add(std::string_view key, long long value) { return Add(key, std::to_string(value)); }

StatusLines& StatusLines::AddTime(std::string_view key, const SYSTEMTIME& t) {
  char value[64];
  std::snprintf(value, sizeof value, "%u/%u/%u %u:%u:%u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return Add(key, value);
}

StatusLines& StatusLines::AddDuration(std::string_view key, long long ms) {
  // A negative length counts as 0 and part seconds are dropped. Hours do not roll over into days:
  // 90061000 ms gives "0/0/0 25:1:1".
  const long long seconds = ms < 0 ? 0 : ms / 1000;
  char value[64];
  std::snprintf(value, sizeof value, "0/0/0 %lld:%lld:%lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return Add(key, value);
}

}  // namespace dvrengine
