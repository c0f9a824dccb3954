// Reading and changing a log past the library, in a file or on the server.
#include "logdb/tests/support/raw_database.h"

#include <optional>
#include <regex>
#include <stdexcept>

#include "logdb/schema/schema.h"
#include "logdb/store/server_catalog.h"
#include "logdb/tests/support/file_keys.h"

namespace ledgerly::testing {

// The first file made with a password is keyed by the password itself and teaches LearnKeyOf its
// raw key. Later files get that raw key from KeyForNewFile, and LearnKeyOf then returns at once.
// Learning has to follow creation because the salt is read from the file.
void CreateSchemaFile(const std::string& path, int schemaVersion, const char* password) {
  if (!CreateDatabase(path, KeyForNewFile(password), schemaVersion)) throw std::runtime_error("cannot create " + path);
  LearnKeyOf(path, password);
}

RawDatabase::RawDatabase(const std::string& path, const char* password) {
  // Without the create flag, a missing file is an error here instead of a new empty database.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    throw std::runtime_error("cannot open " + path);
  }
  // The raw key spares the slow derivation from the password. Either way the key has to be set
  // before anything reads the file.
  if (std::optional<DatabaseKey> known = KnownKeyOf(path, password)) {
    const std::string_view key = known->text();
    if (sqlite3_key_v2(db_, "main", key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
      throw std::runtime_error("cannot key " + path);
    }
  } else {
    Run(std::string("PRAGMA key = '") + password + "'");
  }
  // Takes effect only after the key is set and before the first page is read, so it stays last.
  Run("PRAGMA cipher_page_size = 4096");
}

RawDatabase::RawDatabase(ServerHandle server) : server_(std::move(server)) {
  if (!server_) throw std::runtime_error("cannot connect to the test server");
}

RawDatabase::~RawDatabase() {
  if (db_) sqlite3_close_v2(db_);
}

Rows RawDatabase::Rows(const std::string& sql) const {
  // Qualified because inside this member function plain Rows names the method, not the type.
  testing::Rows rows;
  if (server_) {
    ServerResult result = RunOnServer(server_.get(), sql);
    if (!result) throw std::runtime_error("cannot run " + sql + ": " + PQerrorMessage(server_.get()));
    for (int r = 0; r < PQntuples(result.get()); ++r) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int c = 0; c < PQnfields(result.get()); ++c) {
        if (PQfname(result.get(), c) == kServerRowIdentity) continue;
        // PQgetvalue gives an empty string for a null, so only PQgetisnull tells the two apart.
        row.push_back(PQgetisnull(result.get(), r, c) ? "NULL" : PQgetvalue(result.get(), r, c));
      }
    }
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error("cannot prepare " + sql + ": " + sqlite3_errmsg(db_));
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      // The text is fetched before its byte count, since the fetch may convert the value and
      // change its length. With the count, a value holding a zero byte is kept whole; a null
      // pointer means SQL null.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      row.push_back(text ? std::string(text, sqlite3_column_bytes(statement, i)) : "NULL");
    }
  }
  sqlite3_finalize(statement);
  return rows;
}

std::string RawDatabase::Value(const std::string& sql) const {
  testing::Rows rows = Rows(sql);
  if (rows.empty() || rows[0].empty()) throw std::runtime_error("no value from " + sql);
  return rows[0][0];
}

void RawDatabase::Run(const std::string& sql) const {
  if (server_) {
    // Whole words in capitals only: "Seen BOOLEAN" becomes "Seen ledgerly_boolean", while a column
    // named BOOLEANS stays. The replacements are in lower case, so a later pass does not match
    // what an earlier one wrote.
    std::string serverSql = std::regex_replace(sql, std::regex("\\bDATETIME\\b"), "ledgerly_datetime");
    serverSql = std::regex_replace(serverSql, std::regex("\\bBOOLEAN\\b"), "ledgerly_boolean");
    serverSql = std::regex_replace(serverSql, std::regex("\\bINTEGER\\b"), "bigint");
    ServerResult result(PQexec(server_.get(), serverSql.c_str()));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    // A statement that returns rows ends with PGRES_TUPLES_OK; it counts as success and its rows
    // are dropped.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      throw std::runtime_error(sql + ": " + PQerrorMessage(server_.get()));
    }
    return;
  }
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied before sqlite3_free releases the engine's buffer.
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(sql + ": " + message);
  }
}

}  // namespace ledgerly::testing
