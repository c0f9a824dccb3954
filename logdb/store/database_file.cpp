// Opening a database file with the library's cipher settings.
#include "logdb/store/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace ledgerly {
namespace {

bool IsNonEmptyRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool CreateEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

DatabaseHandle OpenKeyed(const std::string& path, std::string_view key, bool readOnly) {
  sqlite3* raw = nullptr;
  // The library serialises every use of a connection itself.
  const int openResult = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  DatabaseHandle db(raw);
  if (openResult != SQLITE_OK) return nullptr;
  if (sqlite3_key_v2(db.get(), "main", key.data(), static_cast<int>(key.size())) != SQLITE_OK) return nullptr;
  const std::string pageSize = "PRAGMA cipher_page_size = " + std::to_string(kCipherPageSize);
  if (!RunEngineSql(db.get(), pageSize.c_str())) return nullptr;
  // The first read decrypts page 1: a wrong password or a file that is not a
  // database fails here, before anything is written.
  if (!RunEngineSql(db.get(), "SELECT count(*) FROM sqlite_master")) return nullptr;
  // Without WAL (a folder where the log cannot be created) the rollback
  // journal with a full sync is just as durable, only slower.
  if (!readOnly) RunEngineSql(db.get(), "PRAGMA journal_mode = WAL");
  if (!RunEngineSql(db.get(), "PRAGMA synchronous = FULL")) return nullptr;
  // A reader is opened read-write all the same: a connection reading a
  // write-ahead log must be able to take part in its shared memory.
  if (readOnly && !RunEngineSql(db.get(), "PRAGMA query_only = 1")) return nullptr;
  sqlite3_busy_timeout(db.get(), 5000);
  return db;
}

}  // namespace

bool RunEngineSql(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

DatabaseHandle OpenDatabaseFile(const std::string& path, const DatabaseKey& key, OpenMode mode) {
  // An empty key would turn encryption off: such a file is never opened.
  if (key.text().empty()) return nullptr;
  // The engine takes an empty file for an empty database; here it is not one.
  if (mode != OpenMode::kCreateNew && !IsNonEmptyRegularFile(path)) return nullptr;
  if (mode == OpenMode::kCreateNew && !CreateEmptyFile(path)) return nullptr;
  DatabaseHandle db = OpenKeyed(path, key.text(), mode == OpenMode::kReadOnly);
  if (!db && mode == OpenMode::kCreateNew) ::unlink(path.c_str());
  return db;
}

bool AttachEncrypted(sqlite3* db, const std::string& path, std::string_view schemaName, const DatabaseKey& key) {
  const std::string_view password = key.text();
  const std::string attach = "ATTACH DATABASE ?1 AS \"" + std::string(schemaName) + "\" KEY ?2";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, attach.c_str(), -1, &raw, nullptr) != SQLITE_OK) return false;
  StatementHandle statement(raw);
  sqlite3_bind_text(raw, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(raw, 2, password.data(), static_cast<int>(password.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(raw) != SQLITE_DONE) return false;
  const std::string pageSize =
      "PRAGMA \"" + std::string(schemaName) + "\".cipher_page_size = " + std::to_string(kCipherPageSize);
  return RunEngineSql(db, pageSize.c_str());
}

}  // namespace ledgerly
