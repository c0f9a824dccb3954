// The library's state from DBDllInitial to DBDllClose: the one connection and
// cursor, the ID counters of the five logs and the schema version. Every
// export reaches the database through it, under the export lock
// (exports/export_guard.h), which hands it down to the operations below;
// nothing here locks by itself except the open lock of DBOpenTable.
//
// Lock order: the export lock, then the open lock. Nothing else locks, and no
// host code runs under either.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/mutex.h"
#include "logdb/store/db_connection.h"
#include "logdb/store/db_cursor.h"

namespace ledgerly {

// Each holds the ID that the next row of its table receives.
struct IdCounters {
  std::int32_t eventLog = 1;     // LOG
  std::int32_t recordLog = 1;    // RECORDLOG
  std::int32_t addressBook = 1;  // addressbook
  std::int32_t downloadLog = 1;  // downloadlog
  std::int32_t missObject = 1;   // MissObjlog
};

// The temporary compacted copy, made in the database folder at every start.
inline constexpr std::string_view kCompactionFileName = "DvrData3.mdb";

// The optional tables exist from these schema versions on.
inline constexpr int kPlaybackTableVersion = 4;
inline constexpr int kMissObjectTableVersion = 8;

class LibraryState {
 public:
  // Compacts and opens the database at folder followed by fileName, then
  // reads the schema version and the counters. The state exists whether or
  // not the file opened (ready() tells).
  LibraryState(std::string_view folder, std::string_view fileName, std::string_view password);
  // Writes the counters back and closes the database.
  ~LibraryState();
  LibraryState(const LibraryState&) = delete;
  LibraryState& operator=(const LibraryState&) = delete;

  bool ready() const { return cursor_.has_value(); }
  DbConnection& connection() { return connection_; }
  // Null when the database did not open.
  DbCursor* cursor() { return cursor_ ? &*cursor_ : nullptr; }
  IdCounters& counters() { return counters_; }
  int version() const { return version_; }
  // Held by DBOpenTable while it closes, opens and counts.
  dvr::Mutex& openLock() { return openLock_; }

  // Runs a statement, followed by the flush write when asked, as one
  // transaction.
  void ExecuteWithFlush(std::string_view statement, bool flush);
  // "UPDATE LogID SET ..." of all five counters.
  std::string CounterUpdateOfAll() const;

 private:
  void ReadVersion();
  void LoadCounters();

  DbConnection connection_;
  std::optional<DbCursor> cursor_;
  dvr::Mutex openLock_;
  IdCounters counters_;
  int version_ = 0;
};

}  // namespace ledgerly
