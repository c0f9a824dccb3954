// What the access layer's row writes take: a row's identity in its table, and
// the values of named columns.
#pragma once

#include <cstdint>
#include <string_view>

#include "logdb/store/db_value.h"

namespace ledgerly {

// Names a row of a table for as long as the row exists, whatever its values.
// Identities grow in the order of the table's row scan (DbCursor::OpenRowScan).
using RowIdentity = std::int64_t;

// The rows from first to last in the order of a table's row scan, both
// included.
struct RowRange {
  RowIdentity first = 0;
  RowIdentity last = 0;
};

struct ColumnValue {
  std::string_view column;
  DbValue value;  // text and date-times are written as the engine stores them
};

}  // namespace ledgerly
