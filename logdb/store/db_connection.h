// DbConnection: the library's one connection to its database file. It runs
// statements of the dialect (sql/dialect_translator.h), brackets transactions,
// and turns every engine error into a plain failure result: nothing else
// leaves it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "logdb/store/sqlite_handles.h"
#include "logdb/sql/column_catalog.h"
#include "logdb/sql/dialect_translator.h"

namespace ledgerly {

class DbConnection {
 public:
  DbConnection() = default;
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Closes first. False when the file is missing, the password is wrong or
  // the file is not a database; nothing is written then.
  bool Open(const std::string& path, std::string_view password);
  bool IsOpen() const { return db_ != nullptr; }
  // Commits a transaction that the host began and left open, then closes.
  void Close();

  // Runs one statement that returns no rows. False on any error.
  bool Execute(std::string_view statement);

  // Transactions of the host. They nest: each begin needs its commit, and
  // only the outermost commit writes to the file. Errors are swallowed.
  void BeginTransaction();
  void CommitTransaction();

  // For the cursor.
  sqlite3* native() const { return db_.get(); }
  std::optional<Translation> Translate(std::string_view statement) const;
  // A prepared engine statement kept for reuse, reset and with its bindings
  // cleared; null when it does not prepare. Valid until the connection closes.
  sqlite3_stmt* Reusable(const std::string& engineSql);

 private:
  friend class WriteGroup;
  enum class GroupKind { kNone, kTransaction, kSavepoint };
  GroupKind BeginWriteGroup();
  void EndWriteGroup(GroupKind kind);
  void ReadCatalog();

  DatabaseHandle db_;
  ColumnCatalog catalog_;
  // Declared after db_ so that its statements are finalised before the close.
  std::map<std::string, StatementHandle, std::less<>> reusable_;
  int writeGroupDepth_ = 0;
};

// Makes the statements run during its lifetime one transaction: they reach
// the file together at its end, or none does. A group inside a group is part
// of the outer one; inside a host transaction it becomes part of that.
class WriteGroup {
 public:
  explicit WriteGroup(DbConnection& connection) : connection_(connection), kind_(connection.BeginWriteGroup()) {}
  ~WriteGroup() { connection_.EndWriteGroup(kind_); }
  WriteGroup(const WriteGroup&) = delete;
  WriteGroup& operator=(const WriteGroup&) = delete;

 private:
  DbConnection& connection_;
  DbConnection::GroupKind kind_;
};

// Prepares engine SQL; null on error.
StatementHandle PrepareEngineSql(sqlite3* db, std::string_view sql);

}  // namespace ledgerly
