// The tables of each schema version, and making a file that holds them.
#include "logdb/schema/schema.h"

#include <unistd.h>

#include <vector>

#include "logdb/store/database_file.h"
#include "logdb/store/server_session.h"

namespace ledgerly {
namespace {

// Builds a new log database from one table list, either as an SQLite file or on a PostgreSQL
// server. Both ways walk kTables in order, skip the tables the asked version does not have yet,
// fill the single-row tables and write the dbversion row last. A file takes the column strings as
// they stand, while ServerColumns rewrites them for the server. Each creation is one transaction,
// and a file whose script fails is unlinked afterwards.
struct TableDefinition {
  const char* name;
  const char* columns;
  int sinceVersion;
  const char* onlyRow;  // the values of a single-row table's row, or null
};

// ServerColumns splits the column strings, so each column must be a name, one space and a type,
// with exactly a comma and a space between columns. onlyRow is pasted into VALUES as SQL and must
// match the columns in number and order, as LogID's five 1s do.
constexpr TableDefinition kTables[] = {
    {"LOG", "ID INTEGER, LogTime DATETIME, Event TEXT, IP TEXT", 0, nullptr},
    {"RECORDLOG",
     "ID INTEGER, StartTime DATETIME, EndTime DATETIME, RecEvent INTEGER, IP TEXT, FileURL TEXT, ErrorMark BOOLEAN", 0,
     nullptr},
    {"downloadlog",
     "ID INTEGER, LogTime DATETIME, IP TEXT, HostName TEXT, StartTime DATETIME, FileUrl TEXT, Reserve INTEGER, "
     "Error BOOLEAN, ErrorFile TEXT",
     0, nullptr},
    {"addressbook", "ID INTEGER, IpAddress TEXT, Port INTEGER, UserName TEXT, Password TEXT", 0, nullptr},
    {"MissObjlog", "ID INTEGER, LogTime DATETIME, IP TEXT, FileUrl TEXT, Locate TEXT", 8, nullptr},
    {"recordtime", "id INTEGER, IP TEXT, type INTEGER, method INTEGER, starttime DATETIME, endtime DATETIME", 0,
     nullptr},
    {"playback", "devname TEXT, playpos DATETIME", 4, nullptr},
    {"LogID",
     "EventLogID INTEGER, RecordLogID INTEGER, DownLoadLogID INTEGER, AddressBookID INTEGER, MissObjectID INTEGER", 0,
     "1, 1, 1, 1, 1"},
    {"FlushBuffer", "Buffer TEXT", 0, "''"},
    {"dbversion", "version INTEGER", 0, nullptr},  // its row holds the version, added below
    {"ArrangeTime", "LastArrangeTime DATETIME", 0, "NULL"},
};

bool CreateTables(sqlite3* db, int schemaVersion) {
  std::string script = "BEGIN;";
  for (const TableDefinition& table : kTables) {
    // Version 5, for example, gets playback (since 4) but not MissObjlog (since 8).
    if (schemaVersion < table.sinceVersion) continue;
    script += std::string("CREATE TABLE ") + table.name + " (" + table.columns + ");";
    if (table.onlyRow) script += std::string("INSERT INTO ") + table.name + " VALUES (" + table.onlyRow + ");";
  }
  script += "INSERT INTO dbversion VALUES (" + std::to_string(schemaVersion) + ");COMMIT;";
  return RunEngineSql(db, script.c_str());
}

// "ID INTEGER, LogTime DATETIME" as the server declares it.
std::string ServerColumns(std::string_view columns) {
  std::string declared;
  size_t start = 0;
  while (start < columns.size()) {
    // For "ID INTEGER, LogTime DATETIME" the first end is 10 and the next start 12; the last
    // column has no separator, so its end is the size and the loop stops.
    size_t end = columns.find(", ", start);
    if (end == std::string_view::npos) end = columns.size();
    const std::string_view column = columns.substr(start, end - start);
    const size_t space = column.find(' ');
    const std::string_view name = column.substr(0, space);
    const std::string_view type = column.substr(space + 1);
    declared += std::string(name) + " ";
    if (type == "INTEGER") {
      declared += "bigint";
    } else if (type == "DATETIME") {
      declared += "ledgerly_datetime";
    } else if (type == "BOOLEAN") {
      declared += "ledgerly_boolean";
    } else {
      // Types are compared exactly, so any spelling not listed above, even a lower-case one,
      // becomes text.
      declared += "text";
    }
    declared += ", ";
    start = end + 2;
  }
  // The identity column must stay last: the single-row INSERTs name no columns, so their values
  // fill the table from the left and the server generates this one.
  return declared + "_rowid_ bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
}

}  // namespace

bool CreateServerDatabase(const std::string& connectionString, int schemaVersion) {
  ServerHandle connection = ConnectToServer(connectionString);
  if (!connection) return false;
  // The domains come first because the tables' columns are declared with them.
  std::vector<std::string> script = {"CREATE DOMAIN ledgerly_datetime AS text",
                                     "CREATE DOMAIN ledgerly_boolean AS bigint"};
  for (const TableDefinition& table : kTables) {
    if (schemaVersion < table.sinceVersion) continue;
    script.push_back(std::string("CREATE TABLE ") + table.name + " (" + ServerColumns(table.columns) + ")");
    if (table.onlyRow) script.push_back(std::string("INSERT INTO ") + table.name + " VALUES (" + table.onlyRow + ")");
  }
  const DbValue version = std::int64_t{schemaVersion};
  if (!RunServerCommand(connection.get(), "BEGIN")) return false;
  bool created = true;
  // After the first failure the && skips every later statement, COMMIT included, and the ROLLBACK
  // below undoes the rest.
  for (const std::string& statement : script) created = created && RunOnServer(connection.get(), statement);
  created = created && RunOnServer(connection.get(), "INSERT INTO dbversion VALUES ($1)", std::span(&version, 1));
  created = created && RunServerCommand(connection.get(), "COMMIT");
  if (!created) RunServerCommand(connection.get(), "ROLLBACK");
  return created;
}

bool CreateDatabase(const std::string& path, std::string_view password, int schemaVersion) {
  return CreateDatabase(path, DatabaseKey::Password(password), schemaVersion);
}

bool CreateDatabase(const std::string& path, const DatabaseKey& key, int schemaVersion) {
  bool created = false;
  {
    DatabaseHandle db = OpenDatabaseFile(path, key, OpenMode::kCreateNew);
    // Returning here skips the unlink below, so a file that was there before the call is not
    // deleted.
    if (!db) return false;
    created = CreateTables(db.get(), schemaVersion);
  }
  if (!created) {
    // The handle's scope has ended by now. SQLite may keep a write-ahead log and a shared-memory
    // file beside the database, so they go with it.
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  }
  return created;
}

}  // namespace ledgerly
