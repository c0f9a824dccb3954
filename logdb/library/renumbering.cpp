// Renumbering a log in batches, in storage order where its IDs ascend there
// and in ID order otherwise.
#include "logdb/library/renumbering.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "logdb/sql/sql_literals.h"

namespace ledgerly {
namespace {

// The ID of the current row as a 32-bit integer; empty for any other value.
std::optional<std::int64_t> IntegerId(TableCursor& cursor) {
  const std::optional<DbValue> value = cursor.GetValue("ID");
  const std::int64_t* id = value ? std::get_if<std::int64_t>(&*value) : nullptr;
  if (!id || *id < -kLargestId - 1 || *id > kLargestId) return std::nullopt;
  return *id;
}

// Whether every ID is a 32-bit integer above the one stored before it. Known
// before anything moves: the pass in storage order gives each row its place
// as it reads it, and in a table out of that order a row read later may
// hold that place as its ID still, so that every batch written would show
// an ID twice until the pass in ID order came to the row.
bool IdsAscendInStorageOrder(LibraryState& state, TableCursor& cursor, std::string_view table) {
  const std::string_view columns[] = {"ID"};
  if (!cursor.OpenRowScan(table, columns, "")) return false;
  bool ascending = true;
  std::optional<std::int64_t> previous;
  for (; ascending && !cursor.IsAtEnd() && !state.stopping(); cursor.MoveNext()) {
    const std::optional<std::int64_t> id = IntegerId(cursor);
    ascending = id && (!previous || *id > *previous);
    previous = id;
  }
  cursor.Close();
  return ascending && !state.stopping();
}

struct Outcome {
  bool opened = false;
  std::int64_t rows = 0;
  bool failed = false;
};

// Storage order: gives every row its place when the IDs ascend, runs the
// check on every row, and counts the rows.
Outcome PassInStorageOrder(LibraryState& state, TableCursor& cursor, std::string_view table, bool inOrder,
                           RowCheck* check) {
  Outcome outcome;
  std::vector<std::string_view> columns{"ID"};
  if (check) columns.insert(columns.end(), check->columns().begin(), check->columns().end());
  if (!cursor.OpenRowScan(table, columns, "")) return outcome;
  outcome.opened = true;
  MaintenanceBatch batch(state, table);
  for (; !cursor.IsAtEnd() && !state.stopping(); cursor.MoveNext()) {
    ++outcome.rows;
    const std::optional<RowIdentity> row = cursor.CurrentRow();
    if (!row) continue;
    const std::optional<std::int64_t> id = IntegerId(cursor);
    // The same snapshot as the look at the order: every ID is an integer.
    if (inOrder && id) {
      if (*id == outcome.rows) {
        batch.BreakRun();
      } else {
        batch.Shift(*row, *id, outcome.rows - *id);
      }
    }
    if (check) check->Visit(cursor, *row, batch);
  }
  if (check) check->Finish(batch);
  batch.Flush();
  outcome.failed = batch.renumberFailed() || state.stopping();
  cursor.Close();
  return outcome;
}

// ID order, on the snapshot the storage-order pass read, which moved
// nothing then. The IDs the library gives are 1 and up, so each row moves
// down to its place, and the rows still to come hold IDs above that place:
// no batch shows an ID twice.
void PassInIdOrder(LibraryState& state, TableCursor& cursor, std::string_view table, Outcome& outcome) {
  if (!cursor.Open("SELECT ID FROM " + QuoteName(table) + " ORDER BY ID")) {
    outcome.failed = true;
    return;
  }
  MaintenanceBatch batch(state, table);
  std::int64_t place = 0;
  for (; !cursor.IsAtEnd() && !batch.renumberFailed() && !state.stopping(); cursor.MoveNext()) {
    ++place;
    std::int32_t id = 0;
    cursor.GetInteger("ID", id);  // a value that is not a 32-bit integer counts as 0
    const std::optional<RowIdentity> row = cursor.CurrentRow();
    if (row && id != place) batch.SetId(*row, place);
  }
  batch.Flush();
  outcome.failed = batch.renumberFailed() || state.stopping();
  cursor.Close();
}

}  // namespace

void Renumber(LibraryState& state, TableCursor& cursor, std::string_view table, LogCounter counter, RowCheck* check) {
  // Rows logged while the run goes on are not renumbered: their IDs must lie
  // above every place the run hands out, which the table's row count bounds.
  std::int64_t bumped = 0;
  {
    dvr::LockGuard lock(state.writeLock());
    std::int64_t& value = CounterValue(state.counters(), counter);
    if (const std::optional<std::int64_t> bound = state.connection().RowCountBound(table); bound && value <= *bound) {
      value = CounterAfter(*bound);
    }
    bumped = value;
  }

  cursor.HoldSnapshot(true);
  const bool inOrder = IdsAscendInStorageOrder(state, cursor, table);
  Outcome outcome = PassInStorageOrder(state, cursor, table, inOrder, check);
  if (outcome.opened && !inOrder && !outcome.failed) PassInIdOrder(state, cursor, table, outcome);
  cursor.HoldSnapshot(false);

  // Only a run that read and renumbered the whole table knows where the
  // counter may go. One that could not open the table, failed or was stopped
  // part way (a close) may have seen some of the rows only, and rows it has
  // not reached still hold their IDs: the counter stays where it is, above
  // every ID.
  if (!outcome.opened || outcome.failed) return;
  const std::int64_t next = outcome.rows > 0 ? CounterAfter(outcome.rows) : 1;
  dvr::LockGuard lock(state.writeLock());
  std::int64_t& value = CounterValue(state.counters(), counter);
  // Unmoved since the start: nothing was logged meanwhile, and the counter
  // follows the renumbered rows. Otherwise it stays above what was logged.
  if (value == bumped) value = next;
}

}  // namespace ledgerly
