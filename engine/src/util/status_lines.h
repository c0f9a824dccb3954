// The engine's status texts: key=value lines, each ended by a line feed, as
// the libraries' one parser reads them. Dates go as "year/month/day
// hour:minute:second" without leading zeros.
#pragma once

#include <string>
#include <string_view>

#include "dvr/types.h"

namespace dvrengine {

class StatusLines {
 public:
  // A line feed inside a value would end its line early; it becomes a space.
  StatusLines& Add(std::string_view key, std::string_view value);
  StatusLines& Add(std::string_view key, long long value);
  StatusLines& AddTime(std::string_view key, const SYSTEMTIME& time);
  // A length of time as a date of year, month and day 0: "0/0/0 h:m:s".
  StatusLines& AddDuration(std::string_view key, long long ms);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace dvrengine
