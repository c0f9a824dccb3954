// The library's one cursor (store/db_cursor.h) with the writer lock taken
// where an operation needs the writer connection: around every write-back,
// and around every call while the cursor reads through the writer (inside a
// host transaction). A cursor on a snapshot reads without it, so that
// logging goes on while a table is open or being read.
//
// Callers hold the cursor lock and never the writer lock.
#pragma once

#include <span>
#include <string_view>

#include "logdb/library/fair_lock.h"
#include "logdb/store/db_cursor.h"

namespace ledgerly {

class TableCursor {
  // Defined first: the operations below are written in their terms.
  template <class Operation>
  auto Reading(Operation&& operation) const EXCLUDES(writeLock_) {
    if (!cursor_.ReadsWriter()) return operation();
    dvr::LockGuard lock(writeLock_);
    return operation();
  }
  template <class Operation>
  auto Writing(Operation&& operation) const EXCLUDES(writeLock_) {
    dvr::LockGuard lock(writeLock_);
    return operation();
  }

 public:
  TableCursor(DbConnection& connection, FairLock& writeLock)
      : cursor_(connection), connection_(connection), writeLock_(writeLock) {}

  bool Open(std::string_view query) EXCLUDES(writeLock_);
  bool OpenRowScan(std::string_view table, std::span<const std::string_view> columns, std::string_view filter)
      EXCLUDES(writeLock_);
  // While held, the reads of the cursor's snapshots are one: a table closed
  // and opened again on another query sees the file as the first open saw it.
  void HoldSnapshot(bool hold) EXCLUDES(writeLock_);
  void Close() EXCLUDES(writeLock_) { Reading([&] { cursor_.Close(); }); }
  bool IsOpen() const { return cursor_.IsOpen(); }

  int RecordCount() const { return cursor_.RecordCount(); }
  bool IsAtEnd() const { return cursor_.IsAtEnd(); }
  bool MoveFirst() EXCLUDES(writeLock_) { return Reading([&] { return cursor_.MoveFirst(); }); }
  bool MoveNext() EXCLUDES(writeLock_) { return Reading([&] { return cursor_.MoveNext(); }); }
  bool MoveLast() EXCLUDES(writeLock_) { return Reading([&] { return cursor_.MoveLast(); }); }

  std::optional<DbValue> GetValue(std::string_view column) EXCLUDES(writeLock_) {
    return Reading([&] { return cursor_.GetValue(column); });
  }
  bool GetInteger(std::string_view column, std::int32_t& target) EXCLUDES(writeLock_) {
    return Reading([&] { return cursor_.GetInteger(column, target); });
  }
  bool GetBoolean(std::string_view column, bool& target) EXCLUDES(writeLock_) {
    return Reading([&] { return cursor_.GetBoolean(column, target); });
  }
  const std::string& table() const { return cursor_.table(); }
  std::optional<RowIdentity> CurrentRow() EXCLUDES(writeLock_) {
    return Reading([&] { return cursor_.CurrentRow(); });
  }

  bool AddNew() EXCLUDES(writeLock_) { return Writing([&] { return cursor_.AddNew(); }); }
  void Edit() { cursor_.Edit(); }
  bool SetInteger(std::string_view column, std::int32_t value) { return cursor_.SetInteger(column, value); }
  bool SetText(std::string_view column, std::optional<std::string_view> value) {
    return cursor_.SetText(column, value);
  }
  bool SetDateTime(std::string_view column, const SYSTEMTIME& value) { return cursor_.SetDateTime(column, value); }
  bool Update() EXCLUDES(writeLock_) { return Writing([&] { return cursor_.Update(); }); }
  void CancelUpdate() { cursor_.CancelUpdate(); }
  bool Delete() EXCLUDES(writeLock_) { return Writing([&] { return cursor_.Delete(); }); }

 private:
  // Mutable: reading through the writer steps it, even for a const getter.
  mutable DbCursor cursor_;
  DbConnection& connection_;
  FairLock& writeLock_;
};

}  // namespace ledgerly
