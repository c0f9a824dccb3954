// Opening a database file with the settings every file of the library shares:
// encrypted with the database password (the engine's key), 4096-byte cipher
// pages, write-ahead logging with a full sync at every commit, and a wait of
// up to five seconds when another process holds the file's write lock.
#pragma once

#include <string>
#include <string_view>

#include "logdb/store/database_key.h"
#include "logdb/store/sqlite_handles.h"

namespace ledgerly {

inline constexpr int kCipherPageSize = 4096;

enum class OpenMode {
  kExisting,   // the file must exist and be a database readable with the key
  kCreateNew,  // the file must not exist; an empty database is created
  kReadOnly,   // as kExisting, for a connection that only ever reads
};

// Null when the file cannot be opened as asked, the key is empty or wrong, or
// the file is not a database. A failed open writes nothing.
DatabaseHandle OpenDatabaseFile(const std::string& path, const DatabaseKey& key, OpenMode mode);
inline DatabaseHandle OpenDatabaseFile(const std::string& path, std::string_view password, OpenMode mode) {
  return OpenDatabaseFile(path, DatabaseKey::Password(password), mode);
}

// Runs engine SQL (not the dialect) that returns no rows we need.
bool RunEngineSql(sqlite3* db, const char* sql);

// The engine settings for a database attached under schemaName with its own key.
bool AttachEncrypted(sqlite3* db, const std::string& path, std::string_view schemaName, const DatabaseKey& key);

}  // namespace ledgerly
