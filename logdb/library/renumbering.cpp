// Renumbering a log in batches, in storage order where its IDs already
// ascend there (the usual case: rows are logged in ID order) and in ID
// order otherwise.
//
// Where IDs ascend in storage order, a row's new ID is its place in that
// order, and the rows between two gaps all move down by the same amount:
// each such run is one update of a range of rows. Otherwise the rows are read
// again in ID order, from the same snapshot, and each is given its place.
#include "logdb/library/renumbering.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "logdb/sql/sql_literals.h"

namespace ledgerly {
namespace {

// Rows written per transaction: small enough that a record logged meanwhile
// waits a few milliseconds at most.
constexpr std::int64_t kBatchRows = 4096;

// The ID of the current row as a 32-bit integer; empty for any other value.
std::optional<std::int64_t> IntegerId(TableCursor& cursor) {
  const std::optional<DbValue> value = cursor.GetValue("ID");
  const std::int64_t* id = value ? std::get_if<std::int64_t>(&*value) : nullptr;
  if (!id || *id < -kLargestId - 1 || *id > kLargestId) return std::nullopt;
  return *id;
}

// Runs of consecutive rows (in storage order) that move by the same amount,
// written as one range update each, a batch at a time.
class RunWriter {
 public:
  RunWriter(LibraryState& state, std::string_view table) : state_(state), table_(table) {}

  void Add(RowIdentity row, std::int64_t id, std::int64_t by) {
    if (failed_) return;
    if (!runs_.empty() && next_ && runs_.back().by == by && runs_.back().rows < kBatchRows) {
      Run& run = runs_.back();
      run.range.last = row;
      run.high = id;
      ++run.rows;
    } else {
      runs_.push_back({{row, row}, id, id, by, 1});
    }
    next_ = true;
    if (++pendingRows_ >= kBatchRows) Flush();
  }
  // The next row added does not follow the last one.
  void Break() { next_ = false; }

  void Flush() EXCLUDES(state_.writeLock()) {
    if (runs_.empty() || failed_) return;
    {
      dvr::LockGuard lock(state_.writeLock());
      WriteGroup group(state_.connection());
      for (const Run& run : runs_) {
        const std::optional<std::int64_t> moved =
            state_.connection().ShiftColumn(table_, "ID", run.range, run.low, run.high, run.by);
        if (moved != run.rows) {
          failed_ = true;
          break;
        }
        lastMoved_ = run.range.last;
      }
    }
    runs_.clear();
    pendingRows_ = 0;
    next_ = false;
  }

  bool failed() const { return failed_; }
  // The last row in storage order that a written run moved.
  std::optional<RowIdentity> lastMoved() const { return lastMoved_; }

 private:
  struct Run {
    RowRange range;
    std::int64_t low;   // the first and last ID of the run, before the move
    std::int64_t high;
    std::int64_t by;
    std::int64_t rows;
  };

  LibraryState& state_;
  std::string table_;
  std::vector<Run> runs_;
  std::int64_t pendingRows_ = 0;
  bool next_ = false;
  bool failed_ = false;
  std::optional<RowIdentity> lastMoved_;
};

// New IDs row by row, a batch at a time.
class IdWriter {
 public:
  IdWriter(LibraryState& state, std::string_view table) : state_(state), table_(table) {}

  void Add(RowIdentity row, std::int64_t id) {
    if (failed_) return;
    rows_.push_back({row, id});
    if (static_cast<std::int64_t>(rows_.size()) >= kBatchRows) Flush();
  }

  void Flush() EXCLUDES(state_.writeLock()) {
    if (rows_.empty() || failed_) return;
    {
      dvr::LockGuard lock(state_.writeLock());
      WriteGroup group(state_.connection());
      for (const auto& [row, id] : rows_) {
        const ColumnValue value{"ID", id};
        if (!state_.connection().UpdateRow(table_, row, std::span(&value, 1))) {
          failed_ = true;
          break;
        }
      }
    }
    rows_.clear();
  }

  bool failed() const { return failed_; }

 private:
  LibraryState& state_;
  std::string table_;
  std::vector<std::pair<RowIdentity, std::int64_t>> rows_;
  bool failed_ = false;
};

struct Outcome {
  bool opened = false;
  std::int64_t rows = 0;
  bool failed = false;
  std::int64_t highest = 0;  // the highest ID that is a 32-bit integer
};

// Storage order: gives every row its place when the IDs ascend, and in any
// case reads the whole table for its highest ID. Sets inOrder to whether
// they ascended; when they did not, runs written before that was seen end at
// lastMoved.
Outcome RenumberInStorageOrder(LibraryState& state, TableCursor& cursor, std::string_view table, bool& inOrder,
                               std::optional<RowIdentity>& lastMoved) {
  Outcome outcome;
  const std::string_view columns[] = {"ID"};
  if (!cursor.OpenRowScan(table, columns, "")) return outcome;
  outcome.opened = true;
  RunWriter writer(state, table);
  std::optional<std::int64_t> previous;
  inOrder = true;
  for (; !cursor.IsAtEnd() && !state.stopping(); cursor.MoveNext()) {
    ++outcome.rows;
    const std::optional<std::int64_t> id = IntegerId(cursor);
    if (id) outcome.highest = std::max(outcome.highest, *id);
    if (!inOrder) continue;
    if (!id || (previous && *id <= *previous)) {
      inOrder = false;
      continue;
    }
    previous = id;
    if (*id == outcome.rows) {
      writer.Break();
    } else if (const std::optional<RowIdentity> row = cursor.CurrentRow()) {
      writer.Add(*row, *id, outcome.rows - *id);
    }
  }
  if (inOrder) writer.Flush();
  outcome.failed = writer.failed() || state.stopping();
  lastMoved = writer.lastMoved();
  cursor.Close();
  return outcome;
}

// ID order, on the snapshot the storage-order pass read: rows that pass moved
// are written again whatever their place.
Outcome RenumberInIdOrder(LibraryState& state, TableCursor& cursor, std::string_view table,
                          std::optional<RowIdentity> lastMoved, Outcome outcome) {
  if (!cursor.Open("SELECT ID FROM " + QuoteName(table) + " ORDER BY ID")) {
    outcome.failed = true;
    return outcome;
  }
  IdWriter writer(state, table);
  std::int64_t place = 0;
  for (; !cursor.IsAtEnd() && !writer.failed() && !state.stopping(); cursor.MoveNext()) {
    ++place;
    std::int32_t id = 0;
    cursor.GetInteger("ID", id);  // a value that is not a 32-bit integer counts as 0
    const std::optional<RowIdentity> row = cursor.CurrentRow();
    if (row && (id != place || (lastMoved && *row <= *lastMoved))) writer.Add(*row, place);
  }
  writer.Flush();
  outcome.failed = writer.failed() || state.stopping();
  cursor.Close();
  return outcome;
}

}  // namespace

void Renumber(LibraryState& state, TableCursor& cursor, std::string_view table, LogCounter counter) {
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
  bool inOrder = true;
  std::optional<RowIdentity> lastMoved;
  Outcome outcome = RenumberInStorageOrder(state, cursor, table, inOrder, lastMoved);
  if (outcome.opened && !inOrder && !outcome.failed) outcome = RenumberInIdOrder(state, cursor, table, lastMoved, outcome);
  cursor.HoldSnapshot(false);

  std::int64_t next = 1;
  if (outcome.opened && outcome.rows > 0) next = outcome.failed ? CounterAfter(outcome.highest) : CounterAfter(outcome.rows);
  dvr::LockGuard lock(state.writeLock());
  std::int64_t& value = CounterValue(state.counters(), counter);
  // Unmoved since the start: nothing was logged meanwhile, and the counter
  // follows the renumbered rows. Otherwise it stays above what was logged.
  value = value == bumped ? next : std::max(value, outcome.failed ? next : value);
}

}  // namespace ledgerly
