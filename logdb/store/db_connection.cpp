// The connection: statements, transactions and reusable prepared statements.
#include "logdb/store/db_connection.h"

#include "logdb/store/database_file.h"
#include "logdb/sql/like_pattern.h"
#include "logdb/sql/sql_literals.h"

namespace ledgerly {
namespace {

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
  if (argc == 3) {
    std::string_view escapeText = ValueText(argv[2]);
    if (escapeText.size() != 1) {
      sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
      return;
    }
    escape = escapeText[0];
  }
  sqlite3_result_int(context, LikeMatches(ValueText(argv[0]), ValueText(argv[1]), escape) ? 1 : 0);
}

bool RegisterDialectFunctions(sqlite3* db) {
  for (int arguments : {2, 3}) {
    if (sqlite3_create_function_v2(db, "like", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                                   nullptr, nullptr, nullptr) != SQLITE_OK) {
      return false;
    }
  }
  return true;
}

constexpr const char* kHostSavepoint = "host_transaction";

}  // namespace

StatementHandle PrepareEngineSql(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return nullptr;
  }
  return StatementHandle(raw);
}

DbConnection::~DbConnection() { Close(); }

bool DbConnection::Open(const std::string& path, std::string_view password) {
  Close();
  DatabaseHandle db = OpenDatabaseFile(path, password, OpenMode::kExisting);
  if (!db || !RegisterDialectFunctions(db.get())) return false;
  db_ = std::move(db);
  ReadCatalog();
  return true;
}

void DbConnection::Close() {
  if (!db_) return;
  if (!sqlite3_get_autocommit(db_.get())) RunEngineSql(db_.get(), "COMMIT");
  reusable_.clear();
  db_.reset();
  catalog_ = ColumnCatalog();
}

std::optional<Translation> DbConnection::Translate(std::string_view statement) const {
  return TranslateStatement(statement, catalog_);
}

bool DbConnection::Execute(std::string_view statement) {
  if (!db_) return false;
  std::optional<Translation> translation = Translate(statement);
  if (!translation) return false;
  StatementHandle prepared = PrepareEngineSql(db_.get(), translation->sql);
  if (!prepared) return false;
  int result;
  while ((result = sqlite3_step(prepared.get())) == SQLITE_ROW) {
  }
  if (result != SQLITE_DONE) return false;
  if (translation->changesSchema) {
    reusable_.clear();
    ReadCatalog();
  }
  return true;
}

void DbConnection::BeginTransaction() {
  if (db_) RunEngineSql(db_.get(), (std::string("SAVEPOINT ") + kHostSavepoint).c_str());
}

void DbConnection::CommitTransaction() {
  if (db_) RunEngineSql(db_.get(), (std::string("RELEASE ") + kHostSavepoint).c_str());
}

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
  sqlite3_clear_bindings(statement);
  return statement;
}

void DbConnection::ReadCatalog() {
  catalog_ = ColumnCatalog();
  StatementHandle tables = PrepareEngineSql(db_.get(), "SELECT name FROM sqlite_master WHERE type = 'table'");
  if (!tables) return;
  while (sqlite3_step(tables.get()) == SQLITE_ROW) {
    const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
    StatementHandle info = PrepareEngineSql(db_.get(), "PRAGMA table_info(" + QuoteName(table) + ")");
    if (!info) continue;
    std::vector<CatalogColumn> columns;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
      const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
      columns.push_back({name ? name : "", ColumnTypeFromDeclaration(declared ? declared : "")});
    }
    catalog_.AddTable(table, std::move(columns));
  }
}

DbConnection::GroupKind DbConnection::BeginWriteGroup() {
  if (writeGroupDepth_++ > 0 || !db_) return GroupKind::kNone;
  // Outside a host transaction a plain transaction does it; it takes the
  // write lock at once. Inside one, a savepoint nests in it.
  if (sqlite3_get_autocommit(db_.get())) {
    return RunEngineSql(db_.get(), "BEGIN IMMEDIATE") ? GroupKind::kTransaction : GroupKind::kNone;
  }
  return RunEngineSql(db_.get(), "SAVEPOINT write_group") ? GroupKind::kSavepoint : GroupKind::kNone;
}

void DbConnection::EndWriteGroup(GroupKind kind) {
  --writeGroupDepth_;
  if (kind == GroupKind::kNone || !db_) return;
  // A commit that fails (the disk is full, say) drops the group, so that the
  // connection is not left inside a transaction nobody ends.
  if (kind == GroupKind::kTransaction) {
    if (!RunEngineSql(db_.get(), "COMMIT")) RunEngineSql(db_.get(), "ROLLBACK");
  } else if (!RunEngineSql(db_.get(), "RELEASE write_group")) {
    RunEngineSql(db_.get(), "ROLLBACK TO write_group");
    RunEngineSql(db_.get(), "RELEASE write_group");
  }
}

}  // namespace ledgerly
