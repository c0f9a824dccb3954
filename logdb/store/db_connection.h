// DbConnection: the library's one connection for writing to its database
// file. It runs statements of the dialect (sql/dialect_translator.h), brackets
// transactions, writes single rows by their identity, and turns every engine
// error into a plain failure result: nothing else leaves it.
//
// The layer has no locks: one thread at a time uses a connection, and the
// library above serialises its callers (library/library_state.h). Readers
// (DbCursor) read through connections of their own on the same file, so that
// a reader and this writer work at the same time.
//
// Nothing in the public interface names the engine. Two back ends stand
// behind it: the encrypted database file (Open), and a database server that
// many viewers share (OpenServer, store/server_connection.h), where the same
// calls keep the same promises.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/mutex.h"
#include "logdb/sql/column_catalog.h"
#include "logdb/sql/dialect_translator.h"
#include "logdb/store/compaction.h"
#include "logdb/store/database_key.h"
#include "logdb/store/row_values.h"
#include "logdb/store/server_connection.h"
#include "logdb/store/sqlite_handles.h"

namespace ledgerly {

// When a write group's changes must be on the disk: at its commit (records,
// statements), or by the next sync of the log (a maintenance run's batches,
// which it makes durable once at its end with SyncLog).
enum class Durability { kAtCommit, kDeferred };

class DbConnection {
 public:
  DbConnection() = default;
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Closes first. False when the file is missing, the password is wrong or
  // the file is not a database; nothing is written then.
  bool Open(const std::string& path, std::string_view password);
  // Closes first, then connects to the server the connection string names
  // (libpq's form). False when no connection is made or the server holds no
  // log. Once open the connection stays open: a call while the server is
  // away, or whose answer takes longer than answerTimeout, fails, and the
  // next one connects again.
  bool OpenServer(const std::string& connectionString,
                  std::chrono::milliseconds answerTimeout = DefaultServerAnswerTimeout());
  bool IsOpen() const { return db_ != nullptr || server_ != nullptr; }
  // The log lives on a server that other viewers write to as well.
  bool OnServer() const { return server_ != nullptr; }
  // Commits a transaction that the host began and left open, then closes.
  void Close();

  // The pages of the open file; empty on an engine error.
  std::optional<PageUsage> Pages();
  // Removes a compaction copy of ours left at copyPath by a crash, then, when
  // the free pages reach thresholdPercent, closes the file, compacts it
  // through a copy at copyPath and opens it again. True when it compacted. A
  // compaction that cannot run leaves the file open as it was.
  bool CompactIfWorthIt(const std::string& copyPath, int thresholdPercent);

  // Runs one statement that returns no rows. False on any error.
  bool Execute(std::string_view statement);

  // On the server: the statements as one transaction of their own, all of
  // them or none. False when one fails, inside a transaction, and on the file.
  bool ExecuteAsOne(std::span<const std::string> statements);

  // Transactions of the host. They nest: each begin needs its commit, and
  // only the outermost commit writes to the file. Errors are swallowed.
  void BeginTransaction();
  void CommitTransaction();
  // A host transaction is open: what is written now reaches the file only at
  // its commit, and only this connection sees it until then.
  bool InHostTransaction() const;
  // Makes every commit so far durable, those of deferred write groups too.
  bool SyncLog();

  // Single rows by identity. False on an engine error, and when no row (or
  // more than one) was changed.
  std::optional<RowIdentity> InsertRow(std::string_view table, std::span<const ColumnValue> values);
  bool UpdateRow(std::string_view table, RowIdentity row, std::span<const ColumnValue> values);
  // The same for a row that may be gone: the number of rows written (0 or
  // 1), empty on an engine error.
  std::optional<std::int64_t> UpdateRowIfThere(std::string_view table, RowIdentity row,
                                               std::span<const ColumnValue> values);
  bool DeleteRow(std::string_view table, RowIdentity row);
  // Writes the values into every row of the table (the single-row tables).
  // False on an engine error.
  bool UpdateEveryRow(std::string_view table, std::span<const ColumnValue> values);
  // Many rows at once: the number deleted, empty on an engine error.
  std::optional<std::int64_t> DeleteRows(std::string_view table, std::span<const RowIdentity> rows);
  // Adds by to the integer column of the rows in range whose value lies
  // between low and high (a run of rows that renumbering moves together);
  // the number of rows changed, empty on an engine error.
  std::optional<std::int64_t> ShiftColumn(std::string_view table, std::string_view column, RowRange range,
                                          std::int64_t low, std::int64_t high, std::int64_t by);

  // The integer columns of a single-row table's row (null reads as 0), for
  // the write group that is open: on the server the row stays locked against
  // other writers until the group ends. Empty on an error.
  std::optional<std::vector<std::int64_t>> LockSingleRow(std::string_view table,
                                                         std::span<const std::string_view> columns);

  // At least the number of rows of the table, found without counting them;
  // empty when there is no such table.
  std::optional<std::int64_t> RowCountBound(std::string_view table);

  // The tables and columns of the log as last read.
  std::shared_ptr<const ColumnCatalog> Catalog() const;

  // Translates a statement of the dialect against the tables of the file.
  // Safe from any thread.
  std::optional<Translation> Translate(std::string_view statement) const;

 private:
  friend class WriteGroup;
  friend class DbCursor;
  enum class GroupKind { kNone, kTransaction, kDeferredTransaction, kSavepoint, kServerTransaction, kServerSavepoint };
  GroupKind BeginWriteGroup(Durability durability);
  void EndWriteGroup(GroupKind kind, bool abandoned = false);
  bool OpenWithKey();
  void ReadCatalog();
  // The server connection's catalog becomes the one statements translate with.
  void PublishServerCatalog();
  // A prepared engine statement kept for reuse, reset and with its bindings
  // cleared; null when it does not prepare. Valid until the connection closes.
  sqlite3_stmt* Reusable(const std::string& engineSql);
  // For DbCursor: the writer's own handle, and a new connection to the same
  // file for reading (null when it does not open).
  sqlite3* native() const { return db_.get(); }
  ServerConnection* server() const { return server_.get(); }
  std::shared_ptr<const ServerCatalog> serverCatalog() const;
  DatabaseHandle OpenReader() const;
  // A reader's snapshot holds frames of the write-ahead log that no
  // checkpoint may pass. While one is open the writer leaves checkpoints
  // alone, and the reader, once done, checkpoints the backlog itself: so that
  // no logging call ever copies what piled up behind a long read.
  void SnapshotBegins() { openSnapshots_.fetch_add(1); }
  void SnapshotEnds() { openSnapshots_.fetch_sub(1); }
  static int AfterCommit(void* connection, sqlite3* db, const char* schema, int frames);

  std::unique_ptr<ServerConnection> server_;
  std::string path_;
  std::optional<DatabaseKey> key_;  // what every connection to the file is opened with
  DatabaseHandle db_;
  // Declared after db_ so that its statements are finalised before the close.
  std::map<std::string, StatementHandle, std::less<>> reusable_;
  int writeGroupDepth_ = 0;
  std::atomic<int> openSnapshots_{0};
  // Read by readers translating their queries while the writer may change
  // the schema: the catalog is replaced whole, never changed in place.
  mutable dvr::Mutex catalogMutex_;
  std::shared_ptr<const ColumnCatalog> catalog_ GUARDED_BY(catalogMutex_) = std::make_shared<ColumnCatalog>();
  std::shared_ptr<const ServerCatalog> serverCatalog_ GUARDED_BY(catalogMutex_);
};

// Makes the statements run during its lifetime one transaction: they reach
// the file together at its end, or none does. A group inside a group is part
// of the outer one; inside a host transaction it becomes part of that.
class WriteGroup {
 public:
  explicit WriteGroup(DbConnection& connection, Durability durability = Durability::kAtCommit)
      : connection_(connection), kind_(connection.BeginWriteGroup(durability)) {}
  ~WriteGroup() { connection_.EndWriteGroup(kind_, abandoned_); }
  WriteGroup(const WriteGroup&) = delete;
  WriteGroup& operator=(const WriteGroup&) = delete;

 private:
  DbConnection& connection_;
  DbConnection::GroupKind kind_;
  bool abandoned_ = false;

 public:
  // Nothing of the group is kept: its end rolls it back (a group inside a
  // group or a host transaction: its own part).
  void Abandon() { abandoned_ = true; }
};

// Prepares engine SQL; null on error.
StatementHandle PrepareEngineSql(sqlite3* db, std::string_view sql);

}  // namespace ledgerly
