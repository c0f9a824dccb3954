// What logging one record writes: which counter a record kind draws its ID
// from, the row that holds the kind's entry in its table, and the counter
// updates. The row is written with a prepared statement of the writer, and
// holds exactly what the kind's INSERT statement in the dialect would store:
// date-times in the stored form (or, for one that names no moment, the text
// such a statement would give), text whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/types.h"
#include "logdb/library/id_counters.h"
#include "logdb/store/row_values.h"

namespace ledgerly {

enum class LogCounter { kEvent, kRecord, kAddressBook, kDownload, kMissObject };

// The counter of a record kind 1..10; empty for any other number.
std::optional<LogCounter> CounterOfKind(int kind);

std::int64_t& CounterValue(IdCounters& counters, LogCounter counter);

// The column of LogID that holds the counter.
std::string_view CounterColumn(LogCounter counter);

// "UPDATE LogID SET ..." of all five counters.
std::string CounterUpdateOfAll(const IdCounters& counters);

// The row of a record of kind 1..10 with the given ID. entry points to the
// kind's data (device address text for kinds 1 to 3) and must outlive the
// row, whose text values point into it; now is the local time that kinds 1
// to 3 log.
struct RecordRow {
  std::string_view table;
  std::vector<ColumnValue> values;
  // Text the row makes itself (date-times that name no moment, locate text).
  std::array<std::string, 3> made;
};
void MakeRecordRow(int kind, const void* entry, std::int32_t id, const SYSTEMTIME& now, RecordRow& row);

}  // namespace ledgerly
