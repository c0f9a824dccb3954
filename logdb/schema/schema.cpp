// The tables of each schema version, and making a file that holds them.
#include "logdb/schema/schema.h"

#include <unistd.h>

#include "logdb/store/database_file.h"

namespace ledgerly {
namespace {

struct TableDefinition {
  const char* name;
  const char* columns;
  int sinceVersion;
  const char* onlyRow;  // the values of a single-row table's row, or null
};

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
    if (schemaVersion < table.sinceVersion) continue;
    script += std::string("CREATE TABLE ") + table.name + " (" + table.columns + ");";
    if (table.onlyRow) script += std::string("INSERT INTO ") + table.name + " VALUES (" + table.onlyRow + ");";
  }
  script += "INSERT INTO dbversion VALUES (" + std::to_string(schemaVersion) + ");COMMIT;";
  return RunEngineSql(db, script.c_str());
}

}  // namespace

bool CreateDatabase(const std::string& path, std::string_view password, int schemaVersion) {
  bool created = false;
  {
    DatabaseHandle db = OpenDatabaseFile(path, password, OpenMode::kCreateNew);
    if (!db) return false;
    created = CreateTables(db.get(), schemaVersion);
  }
  if (!created) {
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  }
  return created;
}

}  // namespace ledgerly
