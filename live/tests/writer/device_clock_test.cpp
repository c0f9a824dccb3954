// LiveHandleServerTime sets the device to the PC's UTC time moved by the
// device's offset; LiveSearchBroadcast hands its values to the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "dvr/platform.h"
#include "live/tests/writer/writer_fixture.h"

namespace onwatch::testing {
namespace {

using std::chrono::sys_seconds;

// Drops the milliseconds, so that the times here compare in whole seconds, the resolution of the
// clock write path.
sys_seconds SecondsOf(const SYSTEMTIME& t) {
  using namespace std::chrono;
  return sys_days(year(t.wYear) / month(t.wMonth) / day(t.wDay)) + hours(t.wHour) + minutes(t.wMinute) +
         seconds(t.wSecond);
}

sys_seconds Now() {
  SYSTEMTIME t{};
  // GetSystemTime gives UTC, not local time, so the PC's time zone does not enter the comparison.
  GetSystemTime(&t);
  return SecondsOf(t);
}

// The time of a clock write path, or nothing.
std::optional<sys_seconds> TimeOf(const std::string& path) {
  SYSTEMTIME t{};
  unsigned year, month, day, hour, minute, second;
  // All six numbers must be read; a path with another start or a missing field gives fewer and
  // counts as no clock write.
  if (std::sscanf(path.c_str(), "supervisor/Time.cgi?action=set&year=%u&month=%u&day=%u&hour=%u&minute=%u&second=%u",
                  &year, &month, &day, &hour, &minute, &second) != 6) {
    return std::nullopt;
  }
  // The two zeros are the day of the week and the milliseconds, which SecondsOf does not read.
  t = {static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), static_cast<WORD>(hour),
       static_cast<WORD>(minute), static_cast<WORD>(second), 0};
  return SecondsOf(t);
}

class DeviceClockTest : public WriterTest {};

TEST_F(DeviceClockTest, DeviceTimeIsUtcMovedByItsOffset) {
  const int session = LoginDevice(9);
  const std::string sntp = kBase + "user/Config.cgi?action=get&category=Network.SNTP.*";
  // The clock write's path holds the current second, so no answer can be set for it beforehand.
  engine.SetUnknownUrlResult(1);
  for (int offset : {-300, 0, 330, 59, -61}) {
    SCOPED_TRACE(offset);
    engine.SetAnswer(sntp, Accepted({"Network.SNTP.GMT=1", "Network.SNTP.GMTOffset=" + std::to_string(offset)}));
    engine.ClearCalls();
    const sys_seconds before = Now();
    LiveHandleServerTime(session);
    const sys_seconds after = Now();
    const std::vector<std::string> paths = TakePaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "user/Config.cgi?action=get&category=Network.SNTP.*");
    std::optional<sys_seconds> sent = TimeOf(paths[1]);
    ASSERT_TRUE(sent) << paths[1];
    // Takes the offset back out: with -300, 12:00 UTC is sent as 07:00, and subtracting -300
    // minutes gives 12:00 again. The result must lie between the two readings around the call,
    // which allows for a second passing meanwhile.
    const sys_seconds utc = *sent - std::chrono::minutes(offset);
    EXPECT_LE(before, utc);
    EXPECT_LE(utc, after);
  }
}

TEST_F(DeviceClockTest, NothingWithoutSessionOrOffset) {
  const int session = LoginDevice(9);
  engine.SetUnknownUrlResult(1);
  // No login was made for this number, so not even the settings are read.
  LiveHandleServerTime(session + 1);
  EXPECT_TRUE(engine.Calls().empty());
  // The time-server settings cannot be read: no clock write.
  engine.SetAnswer(kBase + "user/Config.cgi?action=get&category=Network.SNTP.*", "-1\n");
  LiveHandleServerTime(session + 0x300);  // only the low byte counts
  EXPECT_EQ(TakePaths(), std::vector<std::string>{"user/Config.cgi?action=get&category=Network.SNTP.*"});
}

TEST_F(DeviceClockTest, BroadcastSearchPassesItsValuesOn) {
  int first = 0, second = 0;
  EXPECT_EQ(LiveSearchBroadcast(&first, &second), 1);
  const auto calls = engine.CallsOf(EngineCall::kBroadcastSearch);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, 1);
  EXPECT_EQ(calls[0].value, 0);
  EXPECT_EQ(calls[0].hostValues[0], &first);
  EXPECT_EQ(calls[0].hostValues[1], &second);
  // The engine's 5 is not passed on: the caller gets 0.
  engine.SetResult(EngineCall::kBroadcastSearch, 5);
  EXPECT_EQ(LiveSearchBroadcast(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace onwatch::testing
