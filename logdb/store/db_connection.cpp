// The connection: statements, transactions, row writes and reusable prepared
// statements.
#include "logdb/store/db_connection.h"

#include <fcntl.h>
#include <unistd.h>

#include "logdb/sql/like_pattern.h"
#include "logdb/sql/sql_literals.h"
#include "logdb/store/compaction_claim.h"
#include "logdb/store/database_file.h"

namespace ledgerly {
namespace {

// The text is asked for before its length: the first call may convert the value to UTF-8, and the
// second then counts the bytes of that form. The view lasts only as long as the engine's value.
std::string_view ValueText(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return text ? std::string_view(text, sqlite3_value_bytes(value)) : std::string_view();
}

// like(pattern, text[, escape]): the engine calls it for every LIKE.
void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return;  // the result stays null
  }
  std::optional<char> escape;
  // The third argument is there only when the statement has an ESCAPE clause. The size is in
  // bytes, so a character that takes two bytes in UTF-8 is refused like a longer text.
  if (argc == 3) {
    std::string_view escapeText = ValueText(argv[2]);
    if (escapeText.size() != 1) {
      sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
      return;
    }
    escape = escapeText[0];
  }
  // The engine passes the pattern first: "name LIKE 'A%'" arrives as like('A%', name).
  sqlite3_result_int(context, LikeMatches(ValueText(argv[0]), ValueText(argv[1]), escape) ? 1 : 0);
}

// SQLite tells functions apart by name and argument count, so both forms must be replaced or one
// would keep the built-in matching. Functions belong to one connection, which is why OpenWithKey
// and OpenReader each call this.
bool RegisterDialectFunctions(sqlite3* db) {
  for (int arguments : {2, 3}) {
    if (sqlite3_create_function_v2(db, "like", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                                   nullptr, nullptr, nullptr) != SQLITE_OK) {
      return false;
    }
  }
  return true;
}

// RELEASE finds a savepoint by its name, so BeginTransaction and CommitTransaction must share this
// one, and it must differ from the "write_group" savepoint nested inside it.
constexpr const char* kHostSavepoint = "host_transaction";

// Binds a value as the engine stores it: booleans as 1 and 0, date-times as
// their canonical text.
void BindValue(sqlite3_stmt* statement, int index, const DbValue& value) {
  struct Binder {
    sqlite3_stmt* statement;
    int index;
    void operator()(std::monostate) const { sqlite3_bind_null(statement, index); }
    void operator()(std::int64_t v) const { sqlite3_bind_int64(statement, index, v); }
    void operator()(bool v) const { sqlite3_bind_int(statement, index, v ? 1 : 0); }
    void operator()(double v) const { sqlite3_bind_double(statement, index, v); }
    void operator()(std::string_view v) const {
      // SQLITE_TRANSIENT makes the engine copy the text during the call, so the caller's buffer
      // may go before the statement runs.
      sqlite3_bind_text(statement, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void operator()(const DateTime& v) const {
      // The formatted text is a temporary that dies at the end of this line, so the engine has to
      // copy it. The length -1 makes it read up to the terminating zero.
      sqlite3_bind_text(statement, index, FormatCanonical(v).data(), -1, SQLITE_TRANSIENT);
    }
  };
  std::visit(Binder{statement, index}, value);
}

// Steps a write statement to its end; the number of rows it changed.
std::optional<std::int64_t> StepChanges(sqlite3* db, sqlite3_stmt* statement) {
  // The reset ends the statement's run, so a cached statement does not hold its transaction open.
  // It leaves the change count alone, which is read afterwards. A write that matches no row gives
  // 0; only a failed step gives an empty result.
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  if (!done) return std::nullopt;
  return sqlite3_changes(db);
}

}  // namespace

// The length is passed along, so the view needs no terminating zero. Only the first statement in
// the text is compiled. Text with nothing but spaces or comments compiles to no statement, and
// callers see the same null as for an error.
StatementHandle PrepareEngineSql(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return nullptr;
  }
  return StatementHandle(raw);
}

DbConnection::~DbConnection() { Close(); }

bool DbConnection::OpenServer(const std::string& connectionString, std::chrono::milliseconds answerTimeout) {
  Close();
  server_ = ServerConnection::Open(connectionString, answerTimeout);
  if (!server_) return false;
  PublishServerCatalog();
  return true;
}

// Called after opening and after a schema change. catalog_ points at the columns inside the server
// catalog but shares ownership of the whole, so a reader holding only the columns keeps them alive
// after a newer catalog is published.
void DbConnection::PublishServerCatalog() {
  std::shared_ptr<const ServerCatalog> catalog = server_->catalog();
  dvr::MutexLock lock(catalogMutex_);
  catalog_ = std::shared_ptr<const ColumnCatalog>(catalog, &catalog->columns);
  serverCatalog_ = std::move(catalog);
}

// The caller gets its own share of the pointer and can go on reading after the lock is released,
// even while a new catalog is published. It is null for a database file.
std::shared_ptr<const ServerCatalog> DbConnection::serverCatalog() const {
  dvr::MutexLock lock(catalogMutex_);
  return serverCatalog_;
}

// A wrong password fails both attempts, the derived key and then the password itself. key_ is then
// empty, so OpenReader gives null as well. The path is stored before the attempts because
// OpenWithKey reads it.
bool DbConnection::Open(const std::string& path, std::string_view password) {
  Close();
  key_.reset();
  path_ = path;
  // The key is derived once, here; every later connection to the file opens
  // with it at once. Should the file use other key settings than the
  // engine's defaults, the password itself still opens it.
  key_ = DatabaseKey::Derive(path, password);
  if (key_ && OpenWithKey()) return true;
  key_ = DatabaseKey::Password(password);
  if (OpenWithKey()) return true;
  key_.reset();
  return false;
}

// Setting a log hook replaces SQLite's automatic checkpoint, so without this one the log would
// keep growing. With 1200 frames and one open snapshot nothing happens; the first commit after the
// snapshot closes does the checkpoint. A passive checkpoint does not wait for readers or writers.
int DbConnection::AfterCommit(void* connection, sqlite3* db, const char* schema, int frames) {
  // The engine's own rule (a passive checkpoint once the log holds this many
  // frames), but never while a reader's snapshot holds the log back.
  constexpr int kCheckpointFrames = 1000;
  if (frames >= kCheckpointFrames && static_cast<DbConnection*>(connection)->openSnapshots_.load() == 0) {
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  // The commit is already done here. An error code would make the engine report it as failed, so a
  // checkpoint that did not succeed is left to a later commit.
  return SQLITE_OK;
}

// Needs key_ and path_ to be set. db_ is assigned only once the file is open and the functions are
// registered, and before ReadCatalog, which reads through it. The hook keeps the address of this
// object, so the object must stay in place while the file is open.
bool DbConnection::OpenWithKey() {
  DatabaseHandle db = OpenDatabaseFile(path_, *key_, OpenMode::kExisting);
  if (!db || !RegisterDialectFunctions(db.get())) return false;
  sqlite3_wal_hook(db.get(), &DbConnection::AfterCommit, this);
  db_ = std::move(db);
  ReadCatalog();
  return true;
}

// A connection is either to a server or to a file, and the server branch returns early. The
// catalog is replaced by an empty one and not by null, because Translate dereferences it without a
// check.
void DbConnection::Close() {
  if (server_) {
    server_.reset();
    dvr::MutexLock lock(catalogMutex_);
    catalog_ = std::make_shared<ColumnCatalog>();
    serverCatalog_.reset();
    return;
  }
  if (!db_) return;
  // With autocommit off a transaction is still open. It is committed, not dropped, and COMMIT also
  // ends the savepoints nested in it.
  if (!sqlite3_get_autocommit(db_.get())) RunEngineSql(db_.get(), "COMMIT");
  // Prepared statements keep an SQLite connection from closing fully, so the cache is emptied
  // before the handle goes.
  reusable_.clear();
  db_.reset();
  dvr::MutexLock lock(catalogMutex_);
  catalog_ = std::make_shared<ColumnCatalog>();
}

// Empty for a server connection, which has no db_, so CompactIfWorthIt applies to files only.
std::optional<PageUsage> DbConnection::Pages() {
  if (!db_) return std::nullopt;
  StatementHandle pages = PrepareEngineSql(db_.get(), "PRAGMA page_count");
  StatementHandle freePages = PrepareEngineSql(db_.get(), "PRAGMA freelist_count");
  if (!pages || !freePages || sqlite3_step(pages.get()) != SQLITE_ROW || sqlite3_step(freePages.get()) != SQLITE_ROW) {
    return std::nullopt;
  }
  return PageUsage{sqlite3_column_int64(pages.get(), 0), sqlite3_column_int64(freePages.get(), 0)};
}

bool DbConnection::CompactIfWorthIt(const std::string& copyPath, int thresholdPercent) {
  if (!db_) return false;
  // Done before the threshold is checked, so that a leftover goes even when no compaction follows.
  // Left in place, it would also make the new claim fail, since the copy is created exclusively.
  RemoveLeftoverCopy(copyPath);
  const std::optional<PageUsage> usage = Pages();
  // With 1000 pages, 250 of them free, and a threshold of 25, both sides are 25000 and the file is
  // compacted; with 249 free pages it is not.
  if (!usage || !WorthCompacting(*usage, thresholdPercent)) return false;
  // The copy is made from the file alone: the connection's write-ahead log is
  // folded into it by the close.
  reusable_.clear();
  db_.reset();
  const bool compacted = CompactInPlace(path_, copyPath, *key_);
  // The file is reopened whether or not it was replaced. The same key fits both cases, since the
  // copy was encrypted with it. If reopening fails the connection stays closed, so a false result
  // does not promise that it is still usable.
  if (!OpenWithKey()) {
    key_.reset();
    return false;
  }
  return compacted;
}

std::shared_ptr<const ColumnCatalog> DbConnection::Catalog() const {
  dvr::MutexLock lock(catalogMutex_);
  return catalog_;
}

// The lock covers only the copying of the pointer. The translation works on that catalog even if
// another is published meanwhile.
std::optional<Translation> DbConnection::Translate(std::string_view statement) const {
  std::shared_ptr<const ColumnCatalog> catalog;
  {
    dvr::MutexLock lock(catalogMutex_);
    catalog = catalog_;
  }
  return TranslateStatement(statement, *catalog, server_ ? SqlTarget::kServer : SqlTarget::kFile);
}

// False when the statement cannot be translated, prepared or run to its end. A schema change
// refreshes the catalog, so the next statement is translated with the new columns.
bool DbConnection::Execute(std::string_view statement) {
  if (!IsOpen()) return false;
  std::optional<Translation> translation = Translate(statement);
  if (!translation) return false;
  if (server_) {
    if (!server_->Execute(translation->sql, translation->changesSchema)) return false;
    if (translation->changesSchema) PublishServerCatalog();
    return true;
  }
  StatementHandle prepared = PrepareEngineSql(db_.get(), translation->sql);
  if (!prepared) return false;
  int result;
  // Rows are discarded, but stepping goes on to the end: a statement that returns rows has not
  // finished its work at the first one.
  while ((result = sqlite3_step(prepared.get())) == SQLITE_ROW) {
  }
  if (result != SQLITE_DONE) return false;
  if (translation->changesSchema) {
    // The cached statements were prepared against the former schema; they are dropped and prepared
    // anew when next asked for.
    reusable_.clear();
    ReadCatalog();
  }
  return true;
}

// The whole list is translated before anything is sent, so one statement that cannot be translated
// stops it with nothing run. Schema changes are refused, as the catalog is not published again
// here. A file connection gets false, as does a call inside a write group.
bool DbConnection::ExecuteAsOne(std::span<const std::string> statements) {
  if (!server_ || writeGroupDepth_ > 0) return false;
  std::vector<std::string> serverSql;
  for (const std::string& statement : statements) {
    std::optional<Translation> translation = Translate(statement);
    if (!translation || translation->changesSchema) return false;
    serverSql.push_back(std::move(translation->sql));
  }
  return server_->ExecuteAsOne(serverSql);
}

// Outside a transaction SAVEPOINT opens one, but takes no write lock until the first write. Called
// twice, it stacks two savepoints of the same name, and each needs its own CommitTransaction:
// RELEASE ends the innermost, and only the outermost commits.
void DbConnection::BeginTransaction() {
  if (server_) server_->BeginTransaction();
  if (db_) RunEngineSql(db_.get(), (std::string("SAVEPOINT ") + kHostSavepoint).c_str());
}

void DbConnection::CommitTransaction() {
  if (server_) server_->CommitTransaction();
  if (db_) RunEngineSql(db_.get(), (std::string("RELEASE ") + kHostSavepoint).c_str());
}

bool DbConnection::InHostTransaction() const {
  // Outside a write group only the host's savepoint keeps a transaction open
  // (a statement still reading does not).
  if (server_) return server_->InHostTransaction(writeGroupDepth_);
  // Inside a write group autocommit is off whether or not the host began a transaction, so the
  // file branch answers false there.
  return db_ && writeGroupDepth_ == 0 && !sqlite3_get_autocommit(db_.get());
}

// Values are bound and not written into the text, so inserts with the same table and column list
// share one prepared statement. Two columns a and b need two marks, bound as 1 and 2 in the order
// of the span.
std::optional<RowIdentity> DbConnection::InsertRow(std::string_view table, std::span<const ColumnValue> values) {
  if (server_) return server_->InsertRow(table, values);
  if (!db_) return std::nullopt;
  std::string names;
  std::string places;
  for (const ColumnValue& value : values) {
    names += (names.empty() ? "" : ", ") + QuoteName(value.column);
    places += places.empty() ? "?" : ", ?";
  }
  // SQL has no insert with an empty column list, so a row without given values takes the DEFAULT
  // VALUES form.
  const std::string sql = names.empty() ? "INSERT INTO " + QuoteName(table) + " DEFAULT VALUES"
                                        : "INSERT INTO " + QuoteName(table) + " (" + names + ") VALUES (" + places + ")";
  sqlite3_stmt* statement = Reusable(sql);
  if (!statement) return std::nullopt;
  for (size_t i = 0; i < values.size(); ++i) BindValue(statement, static_cast<int>(i + 1), values[i].value);
  // An empty result also differs from 1, so a failed step and an insert that added nothing both
  // end here.
  if (StepChanges(db_.get(), statement) != 1) return std::nullopt;
  // Read straight after the insert, because the next insert on this connection overwrites it.
  return sqlite3_last_insert_rowid(db_.get());
}

namespace {

// For columns a and b the text is "a = ?, b = ?", with the names quoted. Callers must bind in the
// same order, and must turn away an empty list first, since SET with nothing after it is not valid
// SQL.
std::string AssignmentsWithMarks(std::span<const ColumnValue> values) {
  std::string assignments;
  for (const ColumnValue& value : values) {
    assignments += (assignments.empty() ? "" : ", ") + QuoteName(value.column) + " = ?";
  }
  return assignments;
}

}  // namespace

// With nothing to set it succeeds on an open connection without checking that the row exists.
// Otherwise a missing row counts as a failure; UpdateRowIfThere tells the two apart.
bool DbConnection::UpdateRow(std::string_view table, RowIdentity row, std::span<const ColumnValue> values) {
  if (values.empty()) return IsOpen();
  return UpdateRowIfThere(table, row, values) == 1;
}

// 0 means that no row has this identity, an empty result that the update failed. SQLite counts
// matched rows, so writing the values a row already has still gives 1.
std::optional<std::int64_t> DbConnection::UpdateRowIfThere(std::string_view table, RowIdentity row,
                                                           std::span<const ColumnValue> values) {
  if (server_) return server_->UpdateRowIfThere(table, row, values);
  if (!db_) return std::nullopt;
  if (values.empty()) return 0;
  sqlite3_stmt* statement = Reusable("UPDATE " + QuoteName(table) + " SET " + AssignmentsWithMarks(values) + " WHERE _rowid_ = ?");
  if (!statement) return std::nullopt;
  int place = 1;
  for (const ColumnValue& value : values) BindValue(statement, place++, value.value);
  // The row's mark comes last in the text: after two values bound at 1 and 2, place is 3.
  sqlite3_bind_int64(statement, place, row);
  return StepChanges(db_.get(), statement);
}

// Success does not depend on the number of rows, so an empty table gives true.
bool DbConnection::UpdateEveryRow(std::string_view table, std::span<const ColumnValue> values) {
  if (server_) return server_->UpdateEveryRow(table, values);
  if (!db_) return false;
  if (values.empty()) return true;
  sqlite3_stmt* statement = Reusable("UPDATE " + QuoteName(table) + " SET " + AssignmentsWithMarks(values));
  if (!statement) return false;
  int place = 1;
  for (const ColumnValue& value : values) BindValue(statement, place++, value.value);
  return StepChanges(db_.get(), statement).has_value();
}

bool DbConnection::DeleteRow(std::string_view table, RowIdentity row) {
  return DeleteRows(table, std::span<const RowIdentity>(&row, 1)) == 1;
}

// An empty list gives 0, and an identity listed twice is counted once, since its row is gone after
// the first deletion. When a later batch fails, the earlier ones stay deleted unless the caller's
// transaction is rolled back.
std::optional<std::int64_t> DbConnection::DeleteRows(std::string_view table, std::span<const RowIdentity> rows) {
  if (server_) return server_->DeleteRows(table, rows);
  if (!db_) return std::nullopt;
  // In statements of up to kPerStatement rows: few statements, and few
  // distinct ones to keep prepared.
  constexpr size_t kPerStatement = 64;
  std::int64_t deleted = 0;
  while (!rows.empty()) {
    // 150 rows go in batches of 64, 64 and 22. The first two share one prepared statement, and a
    // table needs at most 64 different texts.
    const size_t count = rows.size() >= kPerStatement ? kPerStatement : rows.size();
    std::string sql = "DELETE FROM " + QuoteName(table) + " WHERE _rowid_ IN (?";
    for (size_t i = 1; i < count; ++i) sql += ", ?";
    sql += ")";
    sqlite3_stmt* statement = Reusable(sql);
    if (!statement) return std::nullopt;
    for (size_t i = 0; i < count; ++i) sqlite3_bind_int64(statement, static_cast<int>(i + 1), rows[i]);
    const std::optional<std::int64_t> changed = StepChanges(db_.get(), statement);
    if (!changed) return std::nullopt;
    deleted += *changed;
    rows = rows.subspan(count);
  }
  return deleted;
}

// Both ranges include their ends. With low 10, high 20 and by 5, a value of 10 becomes 15, 20
// becomes 25 and 21 stays. Each row is shifted once, even when its new value still lies in the
// range. A null matches no BETWEEN and is left alone.
std::optional<std::int64_t> DbConnection::ShiftColumn(std::string_view table, std::string_view column, RowRange range,
                                                      std::int64_t low, std::int64_t high, std::int64_t by) {
  if (server_) return server_->ShiftColumn(table, column, range, low, high, by);
  if (!db_) return std::nullopt;
  const std::string name = QuoteName(column);
  sqlite3_stmt* statement = Reusable("UPDATE " + QuoteName(table) + " SET " + name + " = " + name +
                                     " + ?1 WHERE _rowid_ BETWEEN ?2 AND ?3 AND " + name + " BETWEEN ?4 AND ?5");
  if (!statement) return std::nullopt;
  sqlite3_bind_int64(statement, 1, by);
  sqlite3_bind_int64(statement, 2, range.first);
  sqlite3_bind_int64(statement, 3, range.last);
  sqlite3_bind_int64(statement, 4, low);
  sqlite3_bind_int64(statement, 5, high);
  return StepChanges(db_.get(), statement);
}

// An upper bound, not a count: identities 3, 7 and 10 give 10 - 3 + 1 = 8 for three rows. In an
// empty table both ends are null, which makes the sum null, and ifnull turns it into 0.
std::optional<std::int64_t> DbConnection::RowCountBound(std::string_view table) {
  if (server_) return server_->RowCountBound(table);
  if (!db_) return std::nullopt;
  // Row identities are distinct integers: their span bounds the count, and
  // the engine finds both ends without reading the rows between. Only an
  // aggregate alone in its query is found that way: one query with both
  // would read the whole table.
  const std::string name = QuoteName(table);
  sqlite3_stmt* statement = Reusable("SELECT ifnull((SELECT max(_rowid_) FROM " + name + ") - (SELECT min(_rowid_) FROM " +
                                     name + ") + 1, 0)");
  if (!statement || sqlite3_step(statement) != SQLITE_ROW) return std::nullopt;
  const std::int64_t bound = sqlite3_column_int64(statement, 0);
  // The value is taken out first, as a reset ends access to the row. Without the reset the cached
  // statement would keep its read open.
  sqlite3_reset(statement);
  return bound;
}

// The values come back in the order of columns, which must name at least one, or the SELECT does
// not compile. An empty table gives an empty result.
std::optional<std::vector<std::int64_t>> DbConnection::LockSingleRow(std::string_view table,
                                                                     std::span<const std::string_view> columns) {
  if (server_) return server_->LockSingleRow(table, columns);
  if (!db_) return std::nullopt;
  // The file has one writer at a time: the write group's transaction holds
  // its write lock already.
  std::string names;
  for (std::string_view column : columns) names += (names.empty() ? "" : ", ") + QuoteName(column);
  sqlite3_stmt* statement = Reusable("SELECT " + names + " FROM " + QuoteName(table) + " LIMIT 1");
  if (!statement || sqlite3_step(statement) != SQLITE_ROW) return std::nullopt;
  std::vector<std::int64_t> values;
  for (size_t i = 0; i < columns.size(); ++i) {
    // A null passes and is read below as 0. Text or a real number is refused, where
    // sqlite3_column_int64 would quietly convert it.
    if (sqlite3_column_type(statement, static_cast<int>(i)) != SQLITE_INTEGER &&
        sqlite3_column_type(statement, static_cast<int>(i)) != SQLITE_NULL) {
      sqlite3_reset(statement);
      return std::nullopt;
    }
    values.push_back(sqlite3_column_int64(statement, static_cast<int>(i)));
  }
  sqlite3_reset(statement);
  return values;
}

// The cache is keyed by the full SQL text and owns the statement: callers must not finalize it,
// and the pointer dies when the cache is cleared. The same text gives the same statement, so one
// use must be over before the next begins.
sqlite3_stmt* DbConnection::Reusable(const std::string& engineSql) {
  if (!db_) return nullptr;
  auto found = reusable_.find(engineSql);
  if (found == reusable_.end()) {
    StatementHandle prepared = PrepareEngineSql(db_.get(), engineSql);
    if (!prepared) return nullptr;
    found = reusable_.emplace(engineSql, std::move(prepared)).first;
  }
  sqlite3_stmt* statement = found->second.get();
  sqlite3_reset(statement);
  // A reset keeps the old bindings; clearing them makes a mark that the caller leaves unbound null
  // instead of a value from the last use. The reset comes first because a statement cannot be
  // bound while it is running.
  sqlite3_clear_bindings(statement);
  return statement;
}

// The caller owns this second connection, which can hold a snapshot while the writer goes on
// committing. LIKE is registered here too, or the reader would match differently from the writer.
DatabaseHandle DbConnection::OpenReader() const {
  if (!key_) return nullptr;
  DatabaseHandle db = OpenDatabaseFile(path_, *key_, OpenMode::kReadOnly);
  if (!db || !RegisterDialectFunctions(db.get())) return nullptr;
  return db;
}

// The catalog is built completely before it is published, and the lock is held only for the swap,
// so other threads see the old one or the new one and never a half-filled one.
void DbConnection::ReadCatalog() {
  auto catalog = std::make_shared<ColumnCatalog>();
  StatementHandle tables = PrepareEngineSql(db_.get(), "SELECT name FROM sqlite_master WHERE type = 'table'");
  while (tables && sqlite3_step(tables.get()) == SQLITE_ROW) {
    const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
    StatementHandle info = PrepareEngineSql(db_.get(), "PRAGMA table_info(" + QuoteName(table) + ")");
    // A table whose columns cannot be listed is left out of the catalog; the others are still
    // read.
    if (!info) continue;
    std::vector<CatalogColumn> columns;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
      // Columns 1 and 2 of table_info are the name and the declared type. The type may be empty,
      // since SQLite allows a column without one.
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
      const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
      columns.push_back({name ? name : "", ColumnTypeFromDeclaration(declared ? declared : "")});
    }
    catalog->AddTable(table, std::move(columns));
  }
  dvr::MutexLock lock(catalogMutex_);
  catalog_ = std::move(catalog);
}

// The depth rises even when the result is kNone, so each call needs its EndWriteGroup, given the
// kind returned here. A nested group gets kNone and becomes part of the outer one: the first call
// sees depth 0 and goes on, the second sees 1 and returns.
DbConnection::GroupKind DbConnection::BeginWriteGroup(Durability durability) {
  if (writeGroupDepth_++ > 0 || !IsOpen()) return GroupKind::kNone;
  if (server_) {
    // Every commit on the server is durable at once (synchronous commit).
    switch (server_->BeginGroup()) {
      case ServerConnection::Group::kTransaction:
        return GroupKind::kServerTransaction;
      case ServerConnection::Group::kSavepoint:
        return GroupKind::kServerSavepoint;
      case ServerConnection::Group::kNone:
        return GroupKind::kNone;
    }
  }
  // Outside a host transaction a plain transaction does it; it takes the
  // write lock at once. Inside one, a savepoint nests in it.
  if (sqlite3_get_autocommit(db_.get())) {
    // A deferred commit writes the log without waiting for the disk; the
    // next full sync of the log (any record's commit, SyncLog) covers it,
    // and until then a crash loses it whole or keeps it whole.
    const bool deferred = durability == Durability::kDeferred && RunEngineSql(db_.get(), "PRAGMA synchronous = NORMAL");
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // midway through the group. SQLite does not change the synchronous setting inside a
    // transaction, so it is lowered before BEGIN and restored only after the transaction has
    // ended.
    if (RunEngineSql(db_.get(), "BEGIN IMMEDIATE")) {
      return deferred ? GroupKind::kDeferredTransaction : GroupKind::kTransaction;
    }
    if (deferred) RunEngineSql(db_.get(), "PRAGMA synchronous = FULL");
    return GroupKind::kNone;
  }
  // The requested durability plays no part here: nothing is committed until the host's own
  // transaction ends.
  return RunEngineSql(db_.get(), "SAVEPOINT write_group") ? GroupKind::kSavepoint : GroupKind::kNone;
}

bool DbConnection::SyncLog() {
  if (server_) return true;  // the server made every commit durable as it was made
  if (!db_) return false;
  const int fd = ::open((path_ + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // no log: every commit went into the file itself
  // The sync applies to the file and not to this descriptor, so it covers what the engine wrote
  // through its own.
  const bool synced = ::fdatasync(fd) == 0;
  ::close(fd);
  return synced;
}

// The depth falls first, on each path, to match the rise in BeginWriteGroup. For kNone nothing
// more is done: a nested group leaves its writes to the outer one, even when it is abandoned.
void DbConnection::EndWriteGroup(GroupKind kind, bool abandoned) {
  --writeGroupDepth_;
  if (kind == GroupKind::kServerTransaction || kind == GroupKind::kServerSavepoint) {
    if (server_) {
      server_->EndGroup(kind == GroupKind::kServerTransaction ? ServerConnection::Group::kTransaction
                                                              : ServerConnection::Group::kSavepoint,
                        abandoned);
    }
    return;
  }
  if (kind == GroupKind::kNone || !db_) return;
  if (abandoned) {
    if (kind == GroupKind::kSavepoint) {
      // ROLLBACK TO undoes the group's writes but leaves the savepoint in place; the RELEASE
      // removes it. The host's transaction goes on with its earlier writes intact.
      RunEngineSql(db_.get(), "ROLLBACK TO write_group");
      RunEngineSql(db_.get(), "RELEASE write_group");
    } else {
      RunEngineSql(db_.get(), "ROLLBACK");
      if (kind == GroupKind::kDeferredTransaction) RunEngineSql(db_.get(), "PRAGMA synchronous = FULL");
    }
    return;
  }
  // A commit that fails (the disk is full, say) drops the group, so that the
  // connection is not left inside a transaction nobody ends.
  if (kind == GroupKind::kTransaction || kind == GroupKind::kDeferredTransaction) {
    if (!RunEngineSql(db_.get(), "COMMIT")) RunEngineSql(db_.get(), "ROLLBACK");
    // Restored after the commit or rollback, and whichever of them ended the transaction, so that
    // later commits wait for the disk again.
    if (kind == GroupKind::kDeferredTransaction) RunEngineSql(db_.get(), "PRAGMA synchronous = FULL");
  } else if (!RunEngineSql(db_.get(), "RELEASE write_group")) {
    RunEngineSql(db_.get(), "ROLLBACK TO write_group");
    RunEngineSql(db_.get(), "RELEASE write_group");
  }
}

}  // namespace ledgerly
