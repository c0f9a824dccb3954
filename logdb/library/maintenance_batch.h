// The writes of a maintenance pass over one table, gathered while the pass
// reads and written a batch at a time, each batch one transaction of its own
// under the writer lock, so that records are logged between batches. A batch
// writes runs of renumbered rows first, then single new IDs, then new start
// times, then deletions: a row that the same batch renumbers and deletes is
// renumbered first, so that every run finds the rows it expects. A batch's
// commit does not wait for the disk: the run makes all of them durable at
// its end (a crash keeps or loses each batch whole).
//
// A full batch is written by a thread of its own while the pass reads and
// gathers the next one: reading the table and writing it take about as long
// each, and the two go on at once. One batch is written at a time, in the
// order gathered.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logdb/library/helper_threads.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

// For tests, which look at the file after every batch is committed (what a
// reader between batches, or a crash there, finds): called on the writing
// thread with the table's name once the batch's transaction has ended. None
// unless a test sets one.
using BatchCommittedHook = void (*)(std::string_view table);
void SetBatchCommittedHookForTesting(BatchCommittedHook hook);

class MaintenanceBatch {
 public:
  MaintenanceBatch(LibraryState& state, std::string_view table) : state_(state), table_(table) {}
  // Waits for the batch being written; what is still gathered is dropped
  // (callers end with Flush).
  ~MaintenanceBatch() = default;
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

  // Writes what was gathered and returns once every batch is written.
  void Flush() EXCLUDES(state_.writeLock());

  // A renumbering write failed (or found other rows than it expected): the
  // renumbering ends; the other writes go on. While batches are being
  // written it may turn true a batch late; after Flush it is final.
  bool renumberFailed() const { return renumberFailed_.load(); }

 private:
  struct Run {
    RowRange range;
    std::int64_t low;  // the first and last ID of the run, before the move
    std::int64_t high;
    std::int64_t by;
    std::int64_t rows;
  };
  struct Writes {
    std::vector<Run> runs;
    std::vector<std::pair<RowIdentity, std::int64_t>> ids;
    std::vector<std::pair<RowIdentity, DateTime>> starts;
    std::vector<RowIdentity> deletions;
    void Clear();
  };
  void Gathered();
  // Waits for the batch being written, then starts writing the gathered one.
  void HandOver() EXCLUDES(state_.writeLock());
  void Write(Writes& writes) EXCLUDES(state_.writeLock());
  void WriteRenumbering(const Writes& writes) REQUIRES(state_.writeLock());

  LibraryState& state_;
  std::string table_;
  Writes gathering_;
  size_t gathered_ = 0;
  bool follows_ = false;
  // Written by the writing thread, read by the pass while it gathers.
  std::atomic<bool> renumberFailed_{false};
  Writes writing_;  // by writer_, until its task has ended
  // Last: it ends before the members it uses go.
  HelperThreads writer_{1};
};

}  // namespace ledgerly
