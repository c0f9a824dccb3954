// Renumbering a log: its rows in ascending ID order get the IDs 1, 2, 3...
// without gaps, and the log's counter follows them. It reads the table from
// a snapshot as it goes and writes in batches of its own transactions, so
// that it never holds the table in memory and records are logged between
// its batches. Rows logged meanwhile keep the IDs they were given; the
// counter stays above them.
#pragma once

#include <string_view>

#include "logdb/library/library_state.h"
#include "logdb/library/record_statements.h"

namespace ledgerly {

// Renumbers table into the counter. A table that does not open, or has no
// rows, sets the counter to 1. An update that fails ends the renumbering;
// the counter then stays one above the highest ID. Only rows whose ID
// changes are written.
void Renumber(LibraryState& state, TableCursor& cursor, std::string_view table, LogCounter counter)
    REQUIRES(state.cursorLock());

}  // namespace ledgerly
