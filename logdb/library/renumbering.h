// Renumbering a log: its rows in ascending ID order get the IDs 1, 2, 3...
// without gaps, and the log's counter follows them. It reads the table from
// a snapshot as it goes and writes in batches (maintenance_batch.h), so that
// it never holds the table in memory and records are logged between its
// batches. Rows logged meanwhile keep the IDs they were given; the counter
// stays above them.
//
// Where the IDs already ascend in storage order (the usual case: rows are
// logged in ID order), a row's new ID is its place in that order, and the
// rows between two gaps all move down alike: each such run is one update of
// a range of rows. Otherwise the rows are read again in ID order, from the
// same snapshot, and each is given its place. Which of the two it is, a
// first read of the IDs alone finds before anything moves, so that no batch
// shows an ID twice.
#pragma once

#include <span>
#include <string_view>

#include "logdb/library/library_state.h"
#include "logdb/library/maintenance_batch.h"
#include "logdb/library/record_statements.h"

namespace ledgerly {

// A look at every row of the table during the renumbering's pass over it,
// for a check of the rows that the same pass makes (the recordings' files),
// so that a large table is read once. What it writes goes into the same
// batches, after the renumbering's writes of the same rows.
class RowCheck {
 public:
  virtual ~RowCheck() = default;
  // The columns it reads, besides ID.
  virtual std::span<const std::string_view> columns() const = 0;
  // Each row in storage order, the cursor on it.
  virtual void Visit(TableCursor& cursor, RowIdentity row, MaintenanceBatch& batch) = 0;
  // The pass is over: what the check still holds is written.
  virtual void Finish(MaintenanceBatch& batch) = 0;
};

// Renumbers table into the counter, running check on every row when given.
// A table that does not open, or has no rows, sets the counter to 1. An
// update that fails ends the renumbering (the check goes on); the counter
// then stays one above the highest ID. Only rows whose ID changes are
// written.
void Renumber(LibraryState& state, TableCursor& cursor, std::string_view table, LogCounter counter,
              RowCheck* check = nullptr) REQUIRES(state.cursorLock());

}  // namespace ledgerly
