// Formatting a date-time value with the strftime-like patterns of the overlays.
#include "live/src/datetime/format_date_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory_resource>
#include <string>

namespace onwatch {

namespace {

// The sub-second codes, in the order in which they are given room in the
// buffer: each code in turn is replaced everywhere if the format still fits.
enum SubSecondCode { kMillis3, kMillis, kMicros3, kMicros, kNanos3, kNanos, kCodeCount };

struct CodeAt {
  int code = -1;   // SubSecondCode, or -1 for none
  size_t length = 0;
};

// The sub-second code that starts at format[i] (which is '%'), if any.
CodeAt SubSecondCodeAt(std::string_view format, size_t i) {
  auto codeFor = [](char c, bool plain) {
    switch (c) {
      case 's': return plain ? kMillis3 : kMillis;
      case 'u': return plain ? kMicros3 : kMicros;
      case 'n': return plain ? kNanos3 : kNanos;
      default: return kCodeCount;
    }
  };
  if (i + 1 < format.size()) {
    if (int code = codeFor(format[i + 1], true); code != kCodeCount) return {code, 2};
    if (format[i + 1] == '#' && i + 2 < format.size()) {
      if (int code = codeFor(format[i + 2], false); code != kCodeCount) return {code, 3};
    }
  }
  return {};
}

// Walks format once, calling literal(text) for runs that stay as they are and
// code(code) for each sub-second code. "%%" is kept as a literal pair.
template <typename Literal, typename Code>
void ScanFormat(std::string_view format, Literal&& literal, Code&& code) {
  size_t runStart = 0;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      i += 2;
      continue;
    }
    const CodeAt at = SubSecondCodeAt(format, i);
    if (at.code < 0) {
      ++i;
      continue;
    }
    literal(format.substr(runStart, i - runStart));
    code(at.code, format.substr(i, at.length));
    i += at.length;
    runStart = i;
  }
  literal(format.substr(runStart));
}

struct Replacement {
  std::array<char, 8> digits{};
  size_t length = 0;
};

Replacement Digits(int value, bool threeDigits) {
  Replacement r;
  if (threeDigits && value < 100) {
    r.digits[r.length++] = '0';
    if (value < 10) r.digits[r.length++] = '0';
  }
  auto [end, error] = std::to_chars(r.digits.data() + r.length, r.digits.data() + r.digits.size(), value);
  r.length = static_cast<size_t>(end - r.digits.data());
  return r;
}

std::tm CalendarTime(const DateTimeParts& parts) {
  std::tm tm{};
  tm.tm_sec = parts.second;
  tm.tm_min = parts.minute;
  tm.tm_hour = parts.hour;
  tm.tm_mday = parts.day;
  tm.tm_mon = parts.month - 1;
  tm.tm_year = parts.year - 1900;
  tm.tm_wday = parts.dayOfWeek - 1;
  tm.tm_yday = parts.dayOfYear - 1;
  tm.tm_isdst = 0;
  return tm;
}

void CopyCut(std::span<char> buffer, std::string_view text) {
  const size_t n = std::min(text.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

char* FormatDateTime(const DateTimeValue& value, std::span<char> buffer, std::string_view format) {
  if (buffer.empty() || buffer.data() == nullptr || value.status == DateTimeStatus::kNull) return nullptr;
  if (value.status != DateTimeStatus::kValid) {
    CopyCut(buffer, kInvalidDateTimeText);
    return buffer.data();
  }
  const size_t capacity = buffer.size() - 1;  // characters besides the NUL
  format = format.substr(0, std::min(format.size(), capacity));

  const DateTimeParts parts = PartsFromTicks(value.ticks);
  const std::array<Replacement, kCodeCount> replacements = {
      Digits(parts.millisecond, true), Digits(parts.millisecond, false), Digits(parts.microsecond, true),
      Digits(parts.microsecond, false), Digits(parts.nanosecond, true),  Digits(parts.nanosecond, false)};

  // How long the format grows with each code replaced; codes get room in order.
  std::array<long, kCodeCount> growth{};
  ScanFormat(
      format, [](std::string_view) {},
      [&](int code, std::string_view text) {
        growth[code] += static_cast<long>(replacements[code].length) - static_cast<long>(text.size());
      });
  std::array<bool, kCodeCount> replace{};
  long length = static_cast<long>(format.size());
  for (int code = 0; code < kCodeCount; ++code) {
    if (length + growth[code] <= static_cast<long>(capacity)) {
      replace[code] = true;
      length += growth[code];
    }
  }

  std::array<std::byte, 512> arena;
  std::pmr::monotonic_buffer_resource memory(arena.data(), arena.size());
  std::pmr::string expanded(&memory);
  expanded.reserve(static_cast<size_t>(length));
  ScanFormat(
      format, [&](std::string_view text) { expanded.append(text); },
      [&](int code, std::string_view text) {
        if (replace[code]) {
          expanded.append(replacements[code].digits.data(), replacements[code].length);
        } else {
          expanded.append(text);
        }
      });

  const std::tm tm = CalendarTime(parts);
  if (std::strftime(buffer.data(), buffer.size(), expanded.c_str(), &tm) == 0) buffer[0] = '\0';
  return buffer.data();
}

}  // namespace onwatch
