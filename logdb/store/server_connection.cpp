// The server's writer connection: statements, transactions and row writes.
#include "logdb/store/server_connection.h"

#include "logdb/sql/sql_literals.h"

namespace ledgerly {
namespace {

// Runs statements and row writes over one server connection and keeps its transactions in step
// with the host's. Row writes build their SQL from quoted names and numbered parameters, so values
// travel apart from the text, and they report an empty result on failure, distinct from a count of
// zero. Host transactions and write groups nest by savepoints inside whatever transaction is
// already open; hostDepth_ counts the host's levels. A broken connection is made again only
// outside a transaction, because its earlier writes are lost with it.
std::string Placeholders(size_t count, size_t first = 1) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += (i ? ", $" : "$") + std::to_string(first + i);
  return text;
}

// Numbers follow the order of the values, starting at $1, so the parameters must be passed in that
// same order. Two columns take $1 and $2, which leaves $3 for a condition after them.
std::string AssignmentsWithNumbers(std::span<const ColumnValue> values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    text += (i ? ", " : "") + QuoteServerName(values[i].column) + " = $" + std::to_string(i + 1);
  }
  return text;
}

// Text stays a view into the caller's values, which must therefore outlive the statement. The
// spare place is for the row identity that UpdateRowIfThere appends.
std::vector<DbValue> ValuesOf(std::span<const ColumnValue> values) {
  std::vector<DbValue> plain;
  plain.reserve(values.size() + 1);
  for (const ColumnValue& value : values) plain.push_back(value.value);
  return plain;
}

// Null reads as 0. Otherwise the whole text must be a number: "12" gives 12, while "12x" and an
// empty text give no value.
std::optional<std::int64_t> IntegerAt(PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column)) return 0;
  char* end = nullptr;
  const char* text = PQgetvalue(result, row, column);
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end) return std::nullopt;
  return value;
}

}  // namespace

std::unique_ptr<ServerConnection> ServerConnection::Open(const std::string& connectionString,
                                                        std::chrono::milliseconds answerTimeout) {
  ServerHandle connection = ConnectToServer(connectionString, answerTimeout);
  if (!connection) return nullptr;
  auto opened = std::make_unique<ServerConnection>(connectionString, answerTimeout, std::move(connection));
  // The catalog must be read before it is asked for the table; a schema without that table is
  // refused like a failed connection.
  if (!opened->ReadCatalog() || !opened->catalog_->columns.HasTable("LogID")) return nullptr;
  return opened;
}

ServerConnection::~ServerConnection() {
  // Closing the connection would roll back an open transaction, so what it holds is committed
  // first.
  if (InTransactionBlock()) RunServerCommand(connection_.get(), "COMMIT");
}

bool ServerConnection::ReadCatalog() {
  std::optional<ServerCatalog> catalog = ReadServerCatalog(connection_.get());
  if (!catalog) return false;
  // A new catalog replaces the old one whole, so a holder of the old pointer keeps a consistent
  // one. When reading fails, the previous catalog stays in place.
  catalog_ = std::make_shared<const ServerCatalog>(std::move(*catalog));
  return true;
}

bool ServerConnection::InTransactionBlock() const {
  // A broken connection (PQTRANS_UNKNOWN) is in no transaction any more.
  if (!connection_) return false;
  const PGTransactionStatusType status = PQtransactionStatus(connection_.get());
  // A failed transaction still counts as open: the server refuses ordinary statements until it is
  // rolled back, wholly or to a savepoint.
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool ServerConnection::Usable() {
  // Inside a transaction the connection is taken as it is, since connecting again would drop the
  // writes made so far.
  if (InTransactionBlock()) return true;
  // A host transaction on a connection that broke is gone with it.
  if (connection_ && PQstatus(connection_.get()) != CONNECTION_OK) hostDepth_ = 0;
  return EnsureConnected(connection_.get());
}

bool ServerConnection::Execute(const std::string& serverSql, bool changesSchema) {
  if (!Usable()) return false;
  // Inside a transaction a failed statement would end the whole of it on the
  // server: a savepoint keeps the failure to the statement, as in the file.
  const bool guarded = InTransactionBlock() && RunServerCommand(connection_.get(), "SAVEPOINT statement");
  const bool ran = RunOnServer(connection_.get(), serverSql) != nullptr;
  if (guarded) {
    // Rolling back to a savepoint leaves it defined, so the release below is needed after a
    // failure as well as after success.
    if (!ran) RunServerCommand(connection_.get(), "ROLLBACK TO SAVEPOINT statement");
    RunServerCommand(connection_.get(), "RELEASE SAVEPOINT statement");
  }
  if (ran && changesSchema) ReadCatalog();
  return ran;
}

bool ServerConnection::ExecuteAsOne(std::span<const std::string> serverSql) {
  // Refused inside an open transaction, because the ROLLBACK below would undo the outer
  // transaction's writes along with these statements.
  if (InTransactionBlock() || !Usable() || !RunServerCommand(connection_.get(), "BEGIN")) return false;
  for (const std::string& statement : serverSql) {
    if (!RunOnServer(connection_.get(), statement)) {
      RunServerCommand(connection_.get(), "ROLLBACK");
      return false;
    }
  }
  if (RunServerCommand(connection_.get(), "COMMIT")) return true;
  RunServerCommand(connection_.get(), "ROLLBACK");
  return false;
}

void ServerConnection::BeginTransaction() {
  if (!Usable()) return;
  // Only the outermost level is a real transaction. Three nested calls send BEGIN, SAVEPOINT,
  // SAVEPOINT, and their commits send RELEASE, RELEASE, COMMIT. The levels can share one savepoint
  // name because the server resolves it to the newest.
  const bool began = hostDepth_ == 0 && !InTransactionBlock() ? RunServerCommand(connection_.get(), "BEGIN")
                                                               : RunServerCommand(connection_.get(), "SAVEPOINT host_transaction");
  // A level that failed to start is not counted.
  if (began) ++hostDepth_;
}

void ServerConnection::CommitTransaction() {
  if (hostDepth_ == 0) return;
  // The level is given up before its command runs, so the depth falls even when the server refuses
  // the command.
  if (--hostDepth_ == 0) {
    if (!RunServerCommand(connection_.get(), "COMMIT")) RunServerCommand(connection_.get(), "ROLLBACK");
  } else {
    RunServerCommand(connection_.get(), "RELEASE SAVEPOINT host_transaction");
  }
}

ServerConnection::Group ServerConnection::BeginGroup() {
  // Within an open transaction the group becomes a savepoint, so that abandoning it undoes the
  // group's writes alone. The returned kind must be handed to EndGroup, which sends nothing for
  // kNone.
  if (InTransactionBlock()) {
    return RunServerCommand(connection_.get(), "SAVEPOINT write_group") ? Group::kSavepoint : Group::kNone;
  }
  // A connection found broken here is made again at once: nothing of the
  // group has been sent yet.
  if (RunServerCommand(connection_.get(), "BEGIN")) return Group::kTransaction;
  return Usable() && RunServerCommand(connection_.get(), "BEGIN") ? Group::kTransaction : Group::kNone;
}

void ServerConnection::EndGroup(Group group, bool abandoned) {
  if (abandoned) {
    if (group == Group::kTransaction) RunServerCommand(connection_.get(), "ROLLBACK");
    if (group == Group::kSavepoint) {
      RunServerCommand(connection_.get(), "ROLLBACK TO SAVEPOINT write_group");
      RunServerCommand(connection_.get(), "RELEASE SAVEPOINT write_group");
    }
    return;
  }
  if (group == Group::kTransaction) {
    // COMMIT of a transaction with a failed statement rolls it back; either
    // way the connection leaves the transaction.
    if (!RunServerCommand(connection_.get(), "COMMIT")) RunServerCommand(connection_.get(), "ROLLBACK");
  } else if (group == Group::kSavepoint) {
    // A release is refused once a statement has failed in the transaction. Rolling back to the
    // savepoint drops the group's writes and makes the surrounding transaction usable again.
    if (!RunServerCommand(connection_.get(), "RELEASE SAVEPOINT write_group")) {
      RunServerCommand(connection_.get(), "ROLLBACK TO SAVEPOINT write_group");
      RunServerCommand(connection_.get(), "RELEASE SAVEPOINT write_group");
    }
  }
}

std::optional<RowIdentity> ServerConnection::InsertRow(std::string_view table, std::span<const ColumnValue> values) {
  if (!Usable()) return std::nullopt;
  std::string names;
  for (const ColumnValue& value : values) names += (names.empty() ? "" : ", ") + QuoteServerName(value.column);
  const std::string sql =
      values.empty() ? "INSERT INTO " + QuoteServerName(table) + " DEFAULT VALUES RETURNING _rowid_"
                     : "INSERT INTO " + QuoteServerName(table) + " (" + names + ") VALUES (" +
                           Placeholders(values.size()) + ") RETURNING _rowid_";
  // Inside a transaction a failed insert must not end it: the other rows of
  // its batch and the counters still count, as in the file.
  const bool guarded = InTransactionBlock() && RunServerCommand(connection_.get(), "SAVEPOINT row_insert");
  ServerResult result = RunOnServer(connection_.get(), sql, ValuesOf(values));
  // RETURNING yields one row for the stored record, carrying the identity the server gave it;
  // anything else counts as a failed insert.
  const bool inserted = result && PQntuples(result.get()) == 1;
  if (guarded) {
    if (!inserted) RunServerCommand(connection_.get(), "ROLLBACK TO SAVEPOINT row_insert");
    RunServerCommand(connection_.get(), "RELEASE SAVEPOINT row_insert");
  }
  if (!inserted) return std::nullopt;
  return IntegerAt(result.get(), 0, 0);
}

std::optional<std::int64_t> ServerConnection::UpdateRowIfThere(std::string_view table, RowIdentity row,
                                                               std::span<const ColumnValue> values) {
  if (!Usable()) return std::nullopt;
  if (values.empty()) return 0;
  std::vector<DbValue> plain = ValuesOf(values);
  // The identity goes last to match its number in the condition: with two values it is $3.
  plain.push_back(row);
  ServerResult result = RunOnServer(connection_.get(),
                                    "UPDATE " + QuoteServerName(table) + " SET " + AssignmentsWithNumbers(values) +
                                        " WHERE _rowid_ = $" + std::to_string(values.size() + 1),
                                    plain);
  if (!result) return std::nullopt;
  // Zero means that no row has this identity any more, which callers can tell from a failed
  // statement.
  return ChangedRows(result.get());
}

bool ServerConnection::UpdateEveryRow(std::string_view table, std::span<const ColumnValue> values) {
  if (!Usable()) return false;
  // An empty SET list is not valid SQL, and with nothing to assign the work is already done.
  if (values.empty()) return true;
  return RunOnServer(connection_.get(), "UPDATE " + QuoteServerName(table) + " SET " + AssignmentsWithNumbers(values),
                     ValuesOf(values)) != nullptr;
}

std::optional<std::int64_t> ServerConnection::DeleteRows(std::string_view table, std::span<const RowIdentity> rows) {
  if (!Usable()) return std::nullopt;
  if (rows.empty()) return 0;
  // One statement, the identities as one array value.
  std::string array = "{";
  // Identities 4, 9 and 9 become {4,9,9}. A repeated identity deletes its row once, so the count
  // can be lower than the number of identities passed.
  for (size_t i = 0; i < rows.size(); ++i) array += (i ? "," : "") + std::to_string(rows[i]);
  array += '}';
  // The parameter is a view of the array text, which must stay unchanged until the statement has
  // run.
  const DbValue value = std::string_view(array);
  ServerResult result = RunOnServer(
      connection_.get(), "DELETE FROM " + QuoteServerName(table) + " WHERE _rowid_ = ANY ($1::bigint[])",
      std::span(&value, 1));
  if (!result) return std::nullopt;
  return ChangedRows(result.get());
}

std::optional<std::int64_t> ServerConnection::ShiftColumn(std::string_view table, std::string_view column,
                                                          RowRange range, std::int64_t low, std::int64_t high,
                                                          std::int64_t by) {
  if (!Usable()) return std::nullopt;
  const std::string name = QuoteServerName(column);
  // The order here fixes $1 to $5. Both ranges include their ends, and the value test sees each
  // row as it was before the statement, so no row is shifted twice. With low 5, high 10 and by 1,
  // a 5 becomes 6 and a 10 becomes 11, while 4, 11 and null stay.
  const DbValue values[] = {by, range.first, range.last, low, high};
  ServerResult result =
      RunOnServer(connection_.get(),
                  "UPDATE " + QuoteServerName(table) + " SET " + name + " = " + name +
                      " + $1 WHERE _rowid_ BETWEEN $2 AND $3 AND " + name + " BETWEEN $4 AND $5",
                  values);
  if (!result) return std::nullopt;
  return ChangedRows(result.get());
}

std::optional<std::int64_t> ServerConnection::RowCountBound(std::string_view table) {
  if (!Usable()) return std::nullopt;
  // The span of identities is never less than the number of rows, but gaps make it larger: 3, 4
  // and 9 give 7 for three rows. An empty table has no maximum, which coalesce turns into 0.
  ServerResult result = RunOnServer(
      connection_.get(), "SELECT coalesce(max(_rowid_) - min(_rowid_) + 1, 0) FROM " + QuoteServerName(table));
  if (!result || PQntuples(result.get()) != 1) return std::nullopt;
  return IntegerAt(result.get(), 0, 0);
}

std::optional<std::vector<std::int64_t>> ServerConnection::LockSingleRow(std::string_view table,
                                                                         std::span<const std::string_view> columns) {
  if (!Usable()) return std::nullopt;
  std::string names;
  for (std::string_view column : columns) names += (names.empty() ? "" : ", ") + QuoteServerName(column);
  // The row lock lasts until the surrounding transaction ends, so a caller that reads values to
  // write them back needs a transaction around both; on its own, the statement gives up the lock
  // as it finishes. No order is asked for, so the table is expected to hold a single row.
  ServerResult result =
      RunOnServer(connection_.get(), "SELECT " + names + " FROM " + QuoteServerName(table) + " LIMIT 1 FOR UPDATE");
  if (!result || PQntuples(result.get()) != 1) return std::nullopt;
  std::vector<std::int64_t> values;
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::optional<std::int64_t> value = IntegerAt(result.get(), 0, static_cast<int>(i));
    // One unreadable value fails the whole call, so a returned list has a value for each column,
    // in the order asked.
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

}  // namespace ledgerly
