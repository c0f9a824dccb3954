// Direct access to a database file for tests, past the library: it checks
// what the library stored, and prepares files the library must cope with.
// It opens files with the settings the public header documents.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace ledgerly::testing {

inline constexpr const char* kTestPassword = "pelmix";
inline constexpr const char* kDatabaseName = "DvrData.mdb";

// Creates a database with the installation's schema of that version.
void CreateSchemaFile(const std::string& path, int schemaVersion = 8, const char* password = kTestPassword);

class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path, const char* password = kTestPassword);
  ~RawDatabase();
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  // Every row of the query, each value as text ("NULL" for null).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) const;
  // The first value of the first row.
  std::string Value(const std::string& sql) const;
  // Runs engine SQL; throws on error.
  void Run(const std::string& sql) const;

 private:
  sqlite3* db_ = nullptr;
};

using Rows = std::vector<std::vector<std::string>>;

}  // namespace ledgerly::testing
