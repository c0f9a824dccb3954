// The library's state from DBDllInitial to DBDllClose: the writer connection
// and the one cursor, the ID counters of the five logs, the schema version,
// and the locks that let logging go on while the host reads a table.
// Every export reaches the database through it; the export shims hand it
// down to the operations below (exports/export_guard.h keeps it alive while
// they run).
//
// Lock order: the cursor lock, then the writer lock; the group commit's queue
// lock is taken alone. No host code runs under any of them.
//   cursor lock  the one cursor (DBOpenTable, the getters, DBMoveNext,
//                DBCloseTable, DBAppendRecord, the maintenance exports);
//                DBOpenTable holds it while it opens and counts
//   writer lock  the writer connection and the counters: statements,
//                records, the cursor's write-backs, maintenance batches
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "logdb/library/fair_lock.h"
#include "logdb/library/group_commit.h"
#include "logdb/library/id_counters.h"
#include "logdb/library/table_cursor.h"
#include "logdb/store/db_connection.h"

namespace ledgerly {

// The temporary compacted copy, made in the database folder when a start
// compacts.
inline constexpr std::string_view kCompactionFileName = "DvrData3.mdb";

// The optional tables exist from these schema versions on.
inline constexpr int kPlaybackTableVersion = 4;
inline constexpr int kMissObjectTableVersion = 8;

class LibraryState {
 public:
  // Opens the database at folder followed by fileName, compacting it first
  // when its free pages reach compactThresholdPercent of its pages, then
  // reads the schema version and the counters. With a server connection
  // string the log is the server's instead (folder, file name and password
  // unused, nothing compacted), shared with other viewers: the counters are
  // then read from the server in every commit of records, never kept. The state exists whether or
  // not the file opened (ready() tells). The cursor lock is the library's:
  // it outlives the state, so that the cursor's exports can rely on it alone
  // (exports/export_guard.h).
  LibraryState(std::string_view folder, std::string_view fileName, std::string_view password,
               int compactThresholdPercent, std::string_view serverConnectionString, FairLock& cursorLock);
  // Writes the counters back and closes the database.
  ~LibraryState();
  LibraryState(const LibraryState&) = delete;
  LibraryState& operator=(const LibraryState&) = delete;

  bool ready() const { return ready_; }
  int version() const { return version_; }

  FairLock& cursorLock() RETURN_CAPABILITY(cursorLock_) { return cursorLock_; }
  FairLock& writeLock() RETURN_CAPABILITY(writeLock_) { return writeLock_; }
  // Null when the database did not open.
  TableCursor* cursor() REQUIRES(cursorLock_) { return cursor_ ? &*cursor_ : nullptr; }
  DbConnection& connection() REQUIRES(writeLock_) { return connection_; }
  IdCounters& counters() REQUIRES(writeLock_) { return counters_; }
  GroupCommit& records() { return records_; }

  // Runs a statement, followed by the flush write when asked, as one
  // transaction.
  void ExecuteWithFlush(std::string_view statement, bool flush) EXCLUDES(writeLock_);

  // Set when the library closes: long runs end at their next batch.
  bool stopping() const { return stopping_.load(std::memory_order_relaxed); }
  void RequestStop() { stopping_.store(true, std::memory_order_relaxed); }

 private:
  void ReadVersion() REQUIRES(cursorLock_);
  IdCounters ReadCounters() REQUIRES(cursorLock_);
  // The group commit's batch: IDs, inserts, counter updates and one flush write.
  void CommitRecords(GroupCommit::Batch batch) EXCLUDES(writeLock_);
  // FlushBuffer's one row rewritten with the flush text.
  void WriteFlush() REQUIRES(writeLock_);
  // On the server: the counters as stored, their row locked against other
  // viewers until the commit. False when they cannot be read.
  bool LoadSharedCounters() REQUIRES(writeLock_);

  const std::string flushText_;  // "1,2,...,128,"
  FairLock& cursorLock_;  // taken before writeLock_ when both are
  FairLock writeLock_ ACQUIRED_AFTER(cursorLock_);
  // Used for writing only under the writer lock; the cursor reads through
  // connections of its own.
  DbConnection connection_;
  std::optional<TableCursor> cursor_ GUARDED_BY(cursorLock_);
  IdCounters counters_ GUARDED_BY(writeLock_);
  int version_ = 0;  // set once, while the state is made
  bool ready_ = false;
  GroupCommit records_;
  std::atomic<bool> stopping_{false};
};

// Runs operation(cursor) under the cursor lock and returns its result;
// failure when the database did not open.
template <class Result, class Operation>
Result WithCursor(LibraryState& state, Result failure, Operation&& operation) {
  dvr::LockGuard lock(state.cursorLock());
  TableCursor* cursor = state.cursor();
  return cursor ? operation(*cursor) : failure;
}

}  // namespace ledgerly
