// The writes of a maintenance pass over one table, gathered while the pass
// reads and written a batch at a time, each batch one transaction of its own
// under the writer lock, so that records are logged between batches. A batch
// writes runs of renumbered rows first, then single new IDs, then new start
// times, then deletions: a row that the same batch renumbers and deletes is
// renumbered first, so that every run finds the rows it expects. A batch's
// commit does not wait for the disk: the run makes all of them durable at
// its end (a crash keeps or loses each batch whole).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logdb/library/library_state.h"

namespace ledgerly {

class MaintenanceBatch {
 public:
  MaintenanceBatch(LibraryState& state, std::string_view table) : state_(state), table_(table) {}
  MaintenanceBatch(const MaintenanceBatch&) = delete;
  MaintenanceBatch& operator=(const MaintenanceBatch&) = delete;

  // Renumbering in storage order: the row's ID moves by the amount; rows that
  // follow each other and move alike are one run, written as one range.
  void Shift(RowIdentity row, std::int64_t id, std::int64_t by);
  // The next row shifted does not follow the last one.
  void BreakRun() { follows_ = false; }
  // Renumbering row by row; a row that is gone by then (deleted by this run)
  // is passed over.
  void SetId(RowIdentity row, std::int64_t id);
  void SetStart(RowIdentity row, const DateTime& start);
  void Delete(RowIdentity row);

  // Writes what was gathered.
  void Flush() EXCLUDES(state_.writeLock());

  // A renumbering write failed (or found other rows than it expected): the
  // renumbering ends; the other writes go on.
  bool renumberFailed() const { return renumberFailed_; }
  // The last row, in storage order, that a written run moved.
  std::optional<RowIdentity> lastShifted() const { return lastShifted_; }

 private:
  struct Run {
    RowRange range;
    std::int64_t low;  // the first and last ID of the run, before the move
    std::int64_t high;
    std::int64_t by;
    std::int64_t rows;
  };
  void Gathered();
  void WriteRenumbering() REQUIRES(state_.writeLock());

  LibraryState& state_;
  std::string table_;
  std::vector<Run> runs_;
  std::vector<std::pair<RowIdentity, std::int64_t>> ids_;
  std::vector<std::pair<RowIdentity, DateTime>> starts_;
  std::vector<RowIdentity> deletions_;
  size_t gathered_ = 0;
  bool follows_ = false;
  bool renumberFailed_ = false;
  std::optional<RowIdentity> lastShifted_;
};

}  // namespace ledgerly
