// The writer connection on the database server: what DbConnection does when
// the log lives on a server (db_connection.h holds the promises; this class
// keeps them). Many viewers write to one server at once, so nothing here
// assumes it is alone: row identities come from the server, and a statement
// waits for the rows other writers lock.
//
// A connection that broke is made again by the next call that begins
// outside a transaction; a call while the server is away fails.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logdb/store/row_values.h"
#include "logdb/store/server_catalog.h"
#include "logdb/store/server_session.h"

namespace ledgerly {

class ServerConnection {
 public:
  // Null when no connection is made or the server holds no log (no LogID table).
  static std::unique_ptr<ServerConnection> Open(const std::string& connectionString,
                                                std::chrono::milliseconds answerTimeout);
  ServerConnection(std::string connectionString, std::chrono::milliseconds answerTimeout, ServerHandle connection)
      : connectionString_(std::move(connectionString)),
        answerTimeout_(answerTimeout),
        connection_(std::move(connection)) {}
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // The catalog as last read (at the open, and after each change of schema).
  std::shared_ptr<const ServerCatalog> catalog() const { return catalog_; }
  bool ReadCatalog();

  bool Execute(const std::string& serverSql, bool changesSchema);
  // The statements as one transaction of their own: all of them, or none
  // when one fails. False then, and inside another transaction.
  bool ExecuteAsOne(std::span<const std::string> serverSql);

  void BeginTransaction();
  void CommitTransaction();
  bool InHostTransaction(int writeGroupDepth) const { return hostDepth_ > 0 && writeGroupDepth == 0; }
  // A write group: a transaction of its own, or a savepoint inside one.
  enum class Group { kNone, kTransaction, kSavepoint };
  Group BeginGroup();
  // Commits (releases) the group, or rolls it back when abandoned.
  void EndGroup(Group group, bool abandoned);

  std::optional<RowIdentity> InsertRow(std::string_view table, std::span<const ColumnValue> values);
  std::optional<std::int64_t> UpdateRowIfThere(std::string_view table, RowIdentity row,
                                               std::span<const ColumnValue> values);
  bool UpdateEveryRow(std::string_view table, std::span<const ColumnValue> values);
  std::optional<std::int64_t> DeleteRows(std::string_view table, std::span<const RowIdentity> rows);
  std::optional<std::int64_t> ShiftColumn(std::string_view table, std::string_view column, RowRange range,
                                          std::int64_t low, std::int64_t high, std::int64_t by);
  std::optional<std::int64_t> RowCountBound(std::string_view table);
  // The integer columns of a single-row table's row, locked until the
  // transaction ends (null reads as 0); empty on an error.
  std::optional<std::vector<std::int64_t>> LockSingleRow(std::string_view table,
                                                         std::span<const std::string_view> columns);

  PGconn* native() const { return connection_.get(); }
  // A new connection to the same server for reading; null when none is made.
  ServerHandle OpenReader() const { return ConnectToServer(connectionString_, answerTimeout_); }
  // Outside a transaction: the connection works, made again if it broke.
  bool Usable();

 private:
  bool InTransactionBlock() const;

  const std::string connectionString_;
  const std::chrono::milliseconds answerTimeout_;
  ServerHandle connection_;
  std::shared_ptr<const ServerCatalog> catalog_ = std::make_shared<ServerCatalog>();
  int hostDepth_ = 0;
};

}  // namespace ledgerly
