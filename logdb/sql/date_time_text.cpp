// Parsing, formatting and converting the stored date-time text.
#include "logdb/sql/date_time_text.h"

#include <iterator>

#include "common/calendar.h"
#include "common/date_time.h"

namespace ledgerly {
namespace {

// Reads 1..maxDigits decimal digits at text[pos]; advances pos.
std::optional<int> ReadNumber(std::string_view text, size_t& pos, size_t maxDigits) {
  size_t start = pos;
  int value = 0;
  // Stops at maxDigits even when more digits follow: "12345" read with 4 gives 1234 and leaves the
  // 5, on which the caller's next Expect fails.
  while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

// Advances pos only on a match, so a caller can also use it to test for an optional character.
bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

void SkipSpaces(std::string_view text, size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

// The canonical form "YYYY-MM-DD HH:MM:SS", the one every stored date-time
// has, read at fixed places.
std::optional<DateTime> ParseCanonical(std::string_view text) {
  // The size is tested first, which keeps every fixed index here and in field within the text.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  bool digits = true;
  auto field = [&](size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
      // A character below '0' wraps to a huge unsigned value, so the single test against 9 catches
      // both sides: '/' gives -1, which becomes 4294967295.
      const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
      digits = digits && digit <= 9;
      value = value * 10 + static_cast<int>(digit);
    }
    return static_cast<std::int16_t>(value);
  };
  DateTime value;
  value.year = field(0, 4);
  value.month = field(5, 2);
  value.day = field(8, 2);
  value.hour = field(11, 2);
  value.minute = field(14, 2);
  value.second = field(17, 2);
  // Fields holding a non-digit have meaningless values until this point, where one flag rejects
  // them all together.
  if (!digits) return std::nullopt;
  return value;
}

// Every field in range, and a day that the month has: text that names no
// moment (30 February, hour 25) is not a date-time.
bool NamesAMoment(const DateTime& v) {
  // The fields' ranges of dvr::IsValidDateTime, written out: every value a
  // cursor reads passes here.
  return v.year >= 0 && v.year <= 9999 && v.month >= 1 && v.month <= 12 && v.day >= 1 &&
         v.day <= dvr::DaysInMonth(v.year, v.month) && v.hour >= 0 && v.hour <= 23 && v.minute >= 0 &&
         v.minute <= 59 && v.second >= 0 && v.second <= 59;
}

}  // namespace

// Takes the fixed form only: "2024-1-5 07:03:00" is refused here, though ParseDateTimeText reads
// it.
std::optional<DateTime> ParseCanonicalDateTime(std::string_view text) {
  std::optional<DateTime> canonical = ParseCanonical(text);
  return canonical && NamesAMoment(*canonical) ? canonical : std::nullopt;
}

std::optional<DateTime> ParseDateTimeText(std::string_view text) {
  // Text in the fixed form is settled here, even when it names no moment; any other text goes on
  // to the looser reading below.
  if (std::optional<DateTime> canonical = ParseCanonical(text)) {
    return NamesAMoment(*canonical) ? canonical : std::nullopt;
  }
  size_t pos = 0;
  SkipSpaces(text, pos);
  DateTime value;
  // Fields may be shorter than in the fixed form: "2024-1-5 7:03" is read as 5 January 2024, 7:03.
  // A short year is taken literally, so "24-1-5" is the year 24.
  std::optional<int> year = ReadNumber(text, pos, 4);
  if (!year || !Expect(text, pos, '-')) return std::nullopt;
  std::optional<int> month = ReadNumber(text, pos, 2);
  if (!month || !Expect(text, pos, '-')) return std::nullopt;
  std::optional<int> day = ReadNumber(text, pos, 2);
  if (!day) return std::nullopt;
  value.year = static_cast<std::int16_t>(*year);
  value.month = static_cast<std::int16_t>(*month);
  value.day = static_cast<std::int16_t>(*day);

  const size_t afterDate = pos;
  SkipSpaces(text, pos);
  // A time needs at least one space before it. With only trailing spaces pos is already at the
  // end, and the date stands alone.
  if (pos > afterDate && pos < text.size()) {
    std::optional<int> hour = ReadNumber(text, pos, 2);
    if (!hour || !Expect(text, pos, ':')) return std::nullopt;
    std::optional<int> minute = ReadNumber(text, pos, 2);
    if (!minute) return std::nullopt;
    value.hour = static_cast<std::int16_t>(*hour);
    value.minute = static_cast<std::int16_t>(*minute);
    // Seconds may be left out together with their colon, but a colon without digits after it
    // fails.
    if (Expect(text, pos, ':')) {
      std::optional<int> second = ReadNumber(text, pos, 2);
      if (!second) return std::nullopt;
      value.second = static_cast<std::int16_t>(*second);
    }
    SkipSpaces(text, pos);
  }
  // Anything left over rejects the text, such as the "T10:20:30" of "2024-01-05T10:20:30", where
  // no space followed the day.
  if (pos != text.size() || !NamesAMoment(value)) return std::nullopt;
  return value;
}

CanonicalDateTimeText FormatCanonical(const DateTime& value) {
  CanonicalDateTimeText text{};
  // Each field in its fixed place with leading zeros (its lowest digits, for
  // a value out of range).
  auto put = [&](size_t at, size_t count, int field) {
    // A negative field is written as zeros. Too large a one loses its upper digits: 12024 in the
    // year's four places becomes "2024".
    unsigned digits = field < 0 ? 0u : static_cast<unsigned>(field);
    // Fills from the right. The test comes before the decrement takes effect, so the loop also
    // ends properly for the year, whose at is 0.
    for (size_t i = at + count; i-- > at;) {
      text[i] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
  };
  put(0, 4, value.year);
  text[4] = '-';
  put(5, 2, value.month);
  text[7] = '-';
  put(8, 2, value.day);
  text[10] = ' ';
  put(11, 2, value.hour);
  text[13] = ':';
  put(14, 2, value.minute);
  text[16] = ':';
  put(17, 2, value.second);
  return text;
}

std::optional<DateTime> FromSystemTime(const SYSTEMTIME& time) {
  DateTime value;
  value.year = static_cast<std::int16_t>(time.wYear);
  value.month = static_cast<std::int16_t>(time.wMonth);
  value.day = static_cast<std::int16_t>(time.wDay);
  value.hour = static_cast<std::int16_t>(time.wHour);
  value.minute = static_cast<std::int16_t>(time.wMinute);
  value.second = static_cast<std::int16_t>(time.wSecond);
  // Both tests must pass, and the second refuses days the month lacks, such as 31 April.
  // Milliseconds and the day of the week are not carried over.
  if (!dvr::IsValidSystemTime(time) || !NamesAMoment(value)) return std::nullopt;
  return value;
}

// Writes the fields without leading zeros and without checking them: 5 January 2024, 7:03:00 gives
// "2024-1-5 7:3:0". That is not the fixed form of FormatCanonical, so the two texts must not be
// compared as strings.
std::string StatementDateTime(const SYSTEMTIME& t) {
  const WORD fields[] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  const char separators[] = {'-', '-', ' ', ':', ':', '\0'};
  std::string text;
  for (size_t i = 0; i < std::size(fields); ++i) {
    text += std::to_string(fields[i]);
    if (separators[i]) text += separators[i];
  }
  return text;
}

// DateTime's fields carry no day of the week here, so it is worked out from the date; the value is
// not checked, which is left to the caller.
SYSTEMTIME ToSystemTime(const DateTime& value) {
  const int dayOfWeek = dvr::DayOfWeek(dvr::DaysFromCivil(value.year, value.month, value.day));
  return dvr::SystemTimeOf(value.year, value.month, dayOfWeek, value.day, value.hour, value.minute, value.second);
}

}  // namespace ledgerly
