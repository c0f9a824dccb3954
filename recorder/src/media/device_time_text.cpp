// Reading the engine's device time text, strictly: digits where digits go,
// the separators in their places, every field in its range.
#include "recorder/src/media/device_time_text.h"

#include <cstring>

#include "recorder/src/media/civil_time.h"

namespace capturo {
namespace {

// The number of `digits` digits at text[at], when they are all digits.
std::optional<int> Digits(std::string_view text, size_t at, size_t digits) {
  if (text.size() < at + digits) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<int64_t> ParseDeviceTime(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() != 19 && text.size() != 23) return std::nullopt;
  for (const auto& [at, separator] : {std::pair<size_t, char>{4, '-'}, {7, '-'}, {10, ' '}, {13, ':'}, {16, ':'}}) {
    if (text[at] != separator) return std::nullopt;
  }
  if (text.size() == 23 && text[19] != '.') return std::nullopt;
  const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  const auto ms = text.size() == 23 ? Digits(text, 20, 3) : std::optional<int>(0);
  if (!year || !month || !day || !hour || !minute || !second || !ms) return std::nullopt;
  if (*year < 1970 || *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
      *second > 59) {
    return std::nullopt;
  }
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(*year), t.wMonth = static_cast<WORD>(*month), t.wDay = static_cast<WORD>(*day);
  t.wHour = static_cast<WORD>(*hour), t.wMinute = static_cast<WORD>(*minute), t.wSecond = static_cast<WORD>(*second);
  t.wMilliseconds = static_cast<WORD>(*ms);
  // A day beyond its month's end (April 31) is no date.
  const SYSTEMTIME back = FromMilliseconds(ToMilliseconds(t));
  if (back.wDay != t.wDay || back.wMonth != t.wMonth) return std::nullopt;
  return ToMilliseconds(t);
}

}  // namespace capturo
