// The named-value tables and the matching of received values against them.
#include "live/src/config/named_values.h"

#include "common/ascii.h"

namespace onwatch {

// Text after the name is allowed, so "USER 5" still gives 2 from kUserLevels. An empty value
// matches no name in these tables.
std::optional<int> MatchName(std::string_view value, NameList names) {
  for (const NamedValue& entry : names) {
    if (dvr::StartsWithIgnoringCase(value, entry.name)) return entry.value;
  }
  return std::nullopt;
}

// The arguments are swapped compared with MatchName, so a value cut short still matches: "SUPER"
// gives 0 from kUserLevels.
std::optional<int> MatchReceived(std::string_view value, NameList names) {
  for (const NamedValue& entry : names) {
    if (dvr::StartsWithIgnoringCase(entry.name, value)) return entry.value;
  }
  return std::nullopt;
}

const NamedValue kOnOff[2] = {{"ON", 1}, {"OFF", 0}};
const NamedValue kYesNo[2] = {{"YES", 1}, {"NO", 0}};
const NamedValue kEnableDisable[2] = {{"ENABLE", 1}, {"DISABLE", 0}};
const NamedValue kUserLevels[4] = {{"SUPERVISOR", 0}, {"POWER USER", 1}, {"USER", 2}, {"GUEST", 3}};
// The space keeps the short names apart: "10 MIN" does not begin with "1 MIN", so it goes on to
// its own entry, 2.
const NamedValue kUserLifetimes[6] = {{"1 MIN", 0}, {"5 MIN", 1}, {"10 MIN", 2}, {"1 HOUR", 3}, {"1 DAY", 4}, {"INFINITE", 5}};
const NamedValue kTitlePositions[4] = {{"U-L", 1}, {"U-R", 2}, {"D-L", 3}, {"D-R", 4}};
const NamedValue kVideoSystems[2] = {{"NTSC", 0}, {"PAL", 1}};
const NamedValue kQualities[4] = {{"BEST", 0}, {"HIGH", 1}, {"NORMAL", 2}, {"BASIC", 3}};

}  // namespace onwatch
