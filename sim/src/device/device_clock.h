// The device's clock: the host's clock plus an offset the device keeps, set by
// its users (Time.cgi), by its time server, or by the admin path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dvrsim {

struct DeviceTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  int weekday = 0;  // 0 Sunday
};

// Milliseconds since 1970 of a civil time read as UTC; nothing for a time
// that is not a real one (month 13, day 32, hour 24 ...).
std::optional<int64_t> MillisecondsOf(const DeviceTime& time);
DeviceTime TimeOf(int64_t milliseconds);

// "2026-12-18 13:12:19.040", as part headers and JPEG comments carry it.
std::string StampText(const DeviceTime& time);
// "2026/12/18 13:12:19", as status texts and lists carry it.
std::string SlashText(const DeviceTime& time);

class DeviceClock {
 public:
  int64_t NowMilliseconds() const;
  DeviceTime Now() const { return TimeOf(NowMilliseconds()); }
  // The clock runs on from this time.
  void Set(int64_t milliseconds);
  // What the time server gives: UTC plus the device's offset in minutes.
  void SyncToServer(int gmtOffsetMinutes);

  int64_t offsetMilliseconds() const { return offset_; }
  void set_offsetMilliseconds(int64_t offset) { offset_ = offset; }

 private:
  int64_t offset_ = 0;
};

}  // namespace dvrsim
