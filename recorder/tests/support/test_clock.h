// A clock for tests: local time starts where the test says, and the steady
// count stands still until the test moves it, so that file names and index
// times are known in advance.
#pragma once

#include <atomic>
#include <cstdint>

#include "recorder/src/media/civil_time.h"
#include "recorder/src/write/clock.h"

namespace capturo::testing {

class TestClock final : public Clock {
 public:
  explicit TestClock(const SYSTEMTIME& start) : startMs_(ToMilliseconds(start)) {}
  SYSTEMTIME LocalNow() override { return FromMilliseconds(startMs_ + steadyMs_.load()); }
  int64_t SteadyMs() override { return steadyMs_.load(); }
  void Advance(int64_t ms) { steadyMs_.fetch_add(ms); }

 private:
  const int64_t startMs_;
  std::atomic<int64_t> steadyMs_{0};
};

inline SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms = 0) {
  SYSTEMTIME t{};
  t.wYear = year, t.wMonth = month, t.wDay = day, t.wHour = hour, t.wMinute = minute, t.wSecond = second;
  t.wMilliseconds = ms;
  return FromMilliseconds(ToMilliseconds(t));  // day of week filled in
}

}  // namespace capturo::testing
