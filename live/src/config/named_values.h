// Named values of device answers ("ON", "POWER USER", "4CIF", ...): a table of
// names and their numbers, compared without regard to ASCII case.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace onwatch {

struct NamedValue {
  std::string_view name;
  int value;
};
using NameList = std::span<const NamedValue>;

// The first name that value begins with (compared over the name's length).
std::optional<int> MatchName(std::string_view value, NameList names);
// The first name that value is a leading part of (compared over the value's
// length): an empty value matches the first name.
std::optional<int> MatchReceived(std::string_view value, NameList names);

// Tables shared by several records.
extern const NamedValue kOnOff[2];          // "ON" 1, "OFF" 0
extern const NamedValue kYesNo[2];          // "YES" 1, "NO" 0
extern const NamedValue kEnableDisable[2];  // "ENABLE" 1, "DISABLE" 0
extern const NamedValue kUserLevels[4];     // "SUPERVISOR" 0 .. "GUEST" 3
extern const NamedValue kUserLifetimes[6]; // "1 MIN" 0 .. "INFINITE" 5
extern const NamedValue kTitlePositions[4]; // "U-L" 1 .. "D-R" 4
extern const NamedValue kVideoSystems[2];   // "NTSC" 0, "PAL" 1
extern const NamedValue kQualities[4];      // "BEST" 0 .. "BASIC" 3

}  // namespace onwatch
