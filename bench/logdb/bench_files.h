// Database files for the benchmarks, made past the library with the engine.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "common/testing/temp_folder.h"
#include "logdb/schema/schema.h"

namespace ledgerly::bench {

// Creates and opens encrypted SQLite files for the benchmarks. CreateLibraryFile has
// CreateDatabase make a file with the current schema, and EngineConnection opens that file, or a
// new one, with the same password to fill or query it in plain SQL. Failures in either throw
// std::runtime_error.
inline constexpr const char* kPassword = "pelmix";
inline constexpr const char* kDatabaseName = "DvrData.mdb";

// An engine connection with the key, the cipher page size and the journal
// settings given.
class EngineConnection {
 public:
  EngineConnection(const std::string& path, int cipherPageSize, const char* journalPragmas) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open " + path);
    }
    // The key has to come first and the page size before anything reads the file. On an existing
    // file, a wrong key or page size shows up only at the first statement that reads it, here the
    // journal settings.
    Run(std::string("PRAGMA key = '") + kPassword + "'");
    Run("PRAGMA cipher_page_size = " + std::to_string(cipherPageSize));
    Run(journalPragmas);
  }
  ~EngineConnection() { sqlite3_close_v2(db_); }
  EngineConnection(const EngineConnection&) = delete;
  EngineConnection& operator=(const EngineConnection&) = delete;

  void Run(const std::string& sql) const {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sql.substr(0, 80) + ": " + sqlite3_errmsg(db_));
    }
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// WAL mode is stored in the file, but synchronous holds for one connection, so it is set at every
// open.
inline constexpr const char* kWalFullSync = "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL";
inline constexpr const char* kRollbackJournal = "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL";

inline std::string CreateLibraryFile(const dvr::testing::TempFolder& folder, const std::string& name = kDatabaseName) {
  const std::string path = folder.Path(name);
  if (!CreateDatabase(path, kPassword, kCurrentSchemaVersion)) throw std::runtime_error("cannot create " + path);
  return path;
}

}  // namespace ledgerly::bench
