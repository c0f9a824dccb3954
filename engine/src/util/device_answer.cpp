// Reading the device framing of answer bodies.
#include "engine/src/util/device_answer.h"

#include <charconv>

namespace dvrengine {

namespace {

// Splits at line feeds, skipping empty lines, dropping a trailing carriage return.
std::vector<std::string_view> Lines(std::string_view body) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // A last line without a line feed counts too: "0\nOK" gives lines at 0 and 2, then start becomes
  // 5 and the loop ends.
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    // The lines are views into body and hold only as long as its text does.
    std::string_view line = body.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool IsDone(const std::vector<std::string_view>& lines) {
  // The status must be exactly "0", while the second line needs only to begin with OK in either
  // case.
  return lines.size() >= 2 && lines[0] == "0" && lines[1].size() >= 2 &&
         (lines[1][0] == 'O' || lines[1][0] == 'o') && (lines[1][1] == 'K' || lines[1][1] == 'k');
}

}  // namespace

std::optional<std::string_view> DeviceAnswer::Find(std::string_view key) const {
  for (const auto& [k, v] : values) {
    if (k == key) return std::string_view(v);
  }
  return std::nullopt;
}

long DeviceAnswer::Number(std::string_view key, long fallback) const {
  std::optional<std::string_view> text = Find(key);
  if (!text) return fallback;
  long value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole value must be the number: "12a", an empty value and one too large for a long all
  // give the fallback.
  if (error != std::errc() || end != text->data() + text->size()) return fallback;
  return value;
}

std::optional<DeviceAnswer> ParseDeviceAnswer(std::string_view body) {
  std::vector<std::string_view> lines = Lines(body);
  if (!IsDone(lines)) return std::nullopt;
  DeviceAnswer answer;
  for (size_t i = 2; i < lines.size(); ++i) {
    size_t equals = lines[i].find('=');
    // A line that begins with "=" has no key and is passed over.
    if (equals == std::string_view::npos || equals == 0) continue;
    // Split at the first "=", so "a=b=c" gives key a with value b=c. The copies let the answer
    // outlive body.
    answer.values.emplace_back(std::string(lines[i].substr(0, equals)), std::string(lines[i].substr(equals + 1)));
  }
  return answer;
}

bool IsDoneAnswer(std::string_view body) { return IsDone(Lines(body)); }

}  // namespace dvrengine
