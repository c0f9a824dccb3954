// The ID counters of the five logs. Each holds the ID that the next row of
// its table receives. IDs are signed 32-bit and a counter never wraps: once
// it has handed out the largest ID it stands one above it, exhausted, and
// records of its table are refused until maintenance renumbers the table. An
// exhausted counter is stored as that value too, so that it stays exhausted
// across a restart.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace ledgerly {

inline constexpr std::int64_t kLargestId = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int64_t kExhaustedCounter = kLargestId + 1;

struct IdCounters {
  std::int64_t eventLog = 1;     // LOG
  std::int64_t recordLog = 1;    // RECORDLOG
  std::int64_t addressBook = 1;  // addressbook
  std::int64_t downloadLog = 1;  // downloadlog
  std::int64_t missObject = 1;   // MissObjlog
};

// The counter's ID, advancing it; empty when it is exhausted.
inline std::optional<std::int32_t> TakeId(std::int64_t& counter) {
  if (counter < 1 || counter > kLargestId) return std::nullopt;
  return static_cast<std::int32_t>(counter++);
}

// A counter as a stored value starts it: 0 and below (null included) start
// at 1, anything above the largest ID is exhausted.
inline std::int64_t CounterFromStored(std::int64_t stored) {
  if (stored <= 0) return 1;
  return stored > kLargestId ? kExhaustedCounter : stored;
}

// The counter that follows rows whose highest ID is highest.
inline std::int64_t CounterAfter(std::int64_t highest) {
  return highest < kLargestId ? (highest < 1 ? 1 : highest + 1) : kExhaustedCounter;
}

}  // namespace ledgerly
