// Direct access to a log for tests, past the library: it checks what the
// library stored, and prepares logs the library must cope with. A file is
// opened with the settings the public header documents; a log on the test
// server through a connection of its own.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "logdb/store/server_session.h"

namespace ledgerly::testing {

inline constexpr const char* kTestPassword = "pelmix";
inline constexpr const char* kDatabaseName = "DvrData.mdb";

// Creates a database with the installation's schema of that version.
void CreateSchemaFile(const std::string& path, int schemaVersion = 8, const char* password = kTestPassword);

class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path, const char* password = kTestPassword);
  // The log on the server that the connection string names; throws when no
  // connection is made.
  static RawDatabase OnServer(const std::string& connectionString) { return RawDatabase(ConnectToServer(connectionString)); }
  ~RawDatabase();
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  // Every row of the query, each value as text ("NULL" for null). On the
  // server a table's hidden row identity is left out, so that SELECT * reads
  // as in the file.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) const;
  // The first value of the first row.
  std::string Value(const std::string& sql) const;
  // Runs the engine's SQL; throws on error. On the server the declared types
  // of the file (INTEGER, DATETIME, BOOLEAN) are written as the server's.
  void Run(const std::string& sql) const;

 private:
  explicit RawDatabase(ServerHandle server);

  sqlite3* db_ = nullptr;
  ServerHandle server_;
};

using Rows = std::vector<std::vector<std::string>>;

}  // namespace ledgerly::testing
