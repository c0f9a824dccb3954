// The statements that log one record: which counter a record kind draws its
// ID from, and the INSERT that writes the kind's entry into its table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dvr/types.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

enum class LogCounter { kEvent, kRecord, kAddressBook, kDownload, kMissObject };

// The counter of a record kind 1..10; empty for any other number.
std::optional<LogCounter> CounterOfKind(int kind);

std::int32_t& CounterValue(IdCounters& counters, LogCounter counter);

// "UPDATE LogID SET <the counter's column>=value".
std::string CounterUpdate(LogCounter counter, std::int32_t value);

// The INSERT of a record of kind 1..10 with the given ID. entry points to the
// kind's data (device address text for kinds 1 to 3); now is the local time
// that kinds 1 to 3 log. Text goes in whole, quotes doubled.
std::string RecordInsert(int kind, const void* entry, std::int32_t id, const SYSTEMTIME& now);

}  // namespace ledgerly
