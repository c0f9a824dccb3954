// Reading and changing a database file past the library.
#include "logdb/tests/support/raw_database.h"

#include <stdexcept>

#include "logdb/schema/schema.h"

namespace ledgerly::testing {

void CreateSchemaFile(const std::string& path, int schemaVersion, const char* password) {
  if (!CreateDatabase(path, password, schemaVersion)) throw std::runtime_error("cannot create " + path);
}

RawDatabase::RawDatabase(const std::string& path, const char* password) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    throw std::runtime_error("cannot open " + path);
  }
  Run(std::string("PRAGMA key = '") + password + "'");
  Run("PRAGMA cipher_page_size = 4096");
}

RawDatabase::~RawDatabase() { sqlite3_close_v2(db_); }

Rows RawDatabase::Rows(const std::string& sql) const {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error("cannot prepare " + sql + ": " + sqlite3_errmsg(db_));
  }
  testing::Rows rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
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
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(sql + ": " + message);
  }
}

}  // namespace ledgerly::testing
