// The typed values the access layer hands out. A column's declared type says
// how its stored value reads (see sql/column_catalog.h): a BOOLEAN column holds
// 0 or 1 and reads as a boolean, a DATETIME column holds canonical text and
// reads as a date-time; values without a declared type read as stored.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "logdb/sql/date_time_text.h"

namespace ledgerly {

// monostate is the null value. A real number only arises from expressions;
// no column of the schema holds one. Text read from a cursor is a view into
// its current row, valid until the cursor next moves, writes or closes.
using DbValue = std::variant<std::monostate, std::int64_t, bool, double, std::string_view, DateTime>;

inline bool IsNull(const DbValue& value) { return std::holds_alternative<std::monostate>(value); }

}  // namespace ledgerly
