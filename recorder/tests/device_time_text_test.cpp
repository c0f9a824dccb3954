// The engine's device time text: read strictly, so that a text that is not
// a time leaves the recording on the viewer's clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "recorder/src/media/civil_time.h"
#include "recorder/src/media/device_time_text.h"
#include "recorder/tests/support/test_clock.h"

namespace capturo::testing {
namespace {

// Runs a table of texts through the parser and compares each result with the expected civil time
// in milliseconds, or with no value. Accepted texts have either no fraction or exactly three
// digits, and a NUL ends the text. The rest break one rule at a time, such as a day the month
// lacks, a wrong separator or a short field.
TEST(DeviceTimeTextTest, OnlyWholeValidTimesAreRead) {
  struct Case {
    std::string text;
    std::optional<SYSTEMTIME> expected;
  };
  // The explicit length 28 keeps the NUL inside the string: 23 characters of time, the NUL and 4
  // of junk. February 29 passes for 2024, a leap year, and fails for 2023.
  const Case cases[] = {
      {"2026-12-18 13:12:19.250", Time(2026, 12, 18, 13, 12, 19, 250)},
      {"2026-12-18 13:12:19", Time(2026, 12, 18, 13, 12, 19)},
      {std::string("2024-02-29 23:59:59.999\0junk", 28), Time(2024, 2, 29, 23, 59, 59, 999)},
      {"2023-02-29 10:00:00.000", std::nullopt},  // no such day
      {"2024-04-31 10:00:00.000", std::nullopt},
      {"2024-13-01 10:00:00.000", std::nullopt},
      {"2024-00-01 10:00:00.000", std::nullopt},
      {"2024-01-01 24:00:00.000", std::nullopt},
      {"2024-01-01 10:60:00.000", std::nullopt},
      {"2024-01-01 10:00:60.000", std::nullopt},
      {"1969-12-31 23:59:59.000", std::nullopt},
      {"2024/01/01 10:00:00.000", std::nullopt},
      {"2024-01-01T10:00:00.000", std::nullopt},
      {"2024-01-01 10:00:00,000", std::nullopt},
      {"2024-01-01 10:00:00.00", std::nullopt},
      {"2024-01-01 10:00:00.0000", std::nullopt},
      {"2024-1-01 10:00:00.000", std::nullopt},
      {"+024-01-01 10:00:00.000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<int64_t> read = ParseDeviceTime(c.text);
    // Ends the test on a mismatch, so expected surely holds a value when it is read below.
    ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(*read, ToMilliseconds(*c.expected)) << c.text;
    }
  }
}

}  // namespace
}  // namespace capturo::testing
