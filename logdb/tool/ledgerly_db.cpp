// ledgerly-db: creates a log database file with the installation's schema,
// and prints every table of one.
//
//   ledgerly-db create FOLDER FILE [--schema-version N] [--password P]
//   ledgerly-db create --server CONNECTION [--schema-version N]
//   ledgerly-db dump FOLDER FILE [--password P]
//   ledgerly-db dump --server CONNECTION
//   ledgerly-db copy FOLDER FILE CONNECTION [--password P]
//
// With --server the tables are made on (or dumped from) a database server
// (CONNECTION is a libpq connection string), for a fleet of viewers sharing
// one log; copy moves a viewer's file into a new log on a server (one made
// by create --server, still without records). The connection string, which
// may hold a password, is never printed.
//
// Without --password the build's default database password is used. The
// password is never printed, and neither are the device passwords of the
// address book: a dump shows them as (hidden). After the tables a dump names
// every ID counter that is exhausted (its log refuses new records until
// maintenance renumbers it), each on a line beginning with "!!".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logdb/store/database_file.h"
#include "logdb/store/db_connection.h"
#include "logdb/store/db_cursor.h"
#include "logdb/store/server_catalog.h"
#include "logdb/store/server_session.h"
#include "logdb/library/default_password.h"
#include "logdb/library/id_counters.h"
#include "logdb/schema/schema.h"
#include "common/ascii.h"
#include "logdb/sql/sql_literals.h"

namespace {

using ledgerly::StatementHandle;

struct Arguments {
  std::string command;
  std::string path;
  std::string serverConnection;  // --server, and the target of copy
  std::string password{ledgerly::DefaultPassword()};
  int schemaVersion = ledgerly::kCurrentSchemaVersion;
};

int Usage() {
  std::fprintf(stderr,
               "usage: ledgerly-db create FOLDER FILE [--schema-version N] [--password P]\n"
               "       ledgerly-db create --server CONNECTION [--schema-version N]\n"
               "       ledgerly-db dump FOLDER FILE [--password P]\n"
               "       ledgerly-db dump --server CONNECTION\n"
               "       ledgerly-db copy FOLDER FILE CONNECTION [--password P]\n");
  return 2;
}

std::optional<Arguments> Parse(int argc, char** argv) {
  if (argc < 4) return std::nullopt;
  Arguments arguments;
  arguments.command = argv[1];
  if (arguments.command != "create" && arguments.command != "dump" && arguments.command != "copy") return std::nullopt;
  const bool onServer = arguments.command != "copy" && std::string_view(argv[2]) == "--server";
  int options = 4;
  if (onServer) {
    if (!*argv[3]) return std::nullopt;
    arguments.serverConnection = argv[3];
  } else {
    arguments.path = (std::filesystem::path(argv[2]) / argv[3]).string();
  }
  if (arguments.command == "copy") {
    if (argc < 5 || !*argv[4]) return std::nullopt;
    arguments.serverConnection = argv[4];
    options = 5;
  }
  for (int i = options; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    if (option == "--password" && *argv[i + 1] && !onServer) {
      arguments.password = argv[i + 1];
    } else if (option == "--schema-version" && arguments.command == "create") {
      try {
        size_t used = 0;
        arguments.schemaVersion = std::stoi(argv[i + 1], &used);
        if (argv[i + 1][used] != '\0' || arguments.schemaVersion < 0) return std::nullopt;
      } catch (...) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  return arguments;
}

// One line per value list: | between values, NULL for null, and \, | and line
// ends escaped so that every row stays one line.
std::string Printable(std::string_view text) {
  std::string printable;
  for (char c : text) {
    if (c == '\\' || c == '|') {
      printable += '\\';
      printable += c;
    } else if (c == '\n') {
      printable += "\\n";
    } else if (c == '\r') {
      printable += "\\r";
    } else {
      printable += c;
    }
  }
  return printable;
}

// A dumped column: its name and declared type.
struct DumpedColumn {
  std::string name;
  std::string declared;
};

void PrintHeader(const std::string& table, const std::vector<DumpedColumn>& columns) {
  std::string header = "== " + table + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    header += std::string(i ? ", " : "") + columns[i].name + " " + columns[i].declared;
  }
  std::printf("%s)\n", header.c_str());
}

// One row: the value of each column, empty for null.
void PrintRow(const std::vector<DumpedColumn>& columns, const std::vector<std::optional<std::string_view>>& values) {
  std::string line;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) line += '|';
    if (!values[i]) {
      line += "NULL";
    } else if (dvr::EqualsIgnoringCase(columns[i].name, "Password")) {
      line += "(hidden)";
    } else {
      line += Printable(*values[i]);
    }
  }
  std::printf("%s\n", line.c_str());
}

void DumpTable(sqlite3* db, const std::string& table) {
  StatementHandle rows = ledgerly::PrepareEngineSql(db, "SELECT * FROM " + ledgerly::QuoteName(table));
  if (!rows) return;
  const int count = sqlite3_column_count(rows.get());
  std::vector<DumpedColumn> columns;
  for (int i = 0; i < count; ++i) {
    const char* declared = sqlite3_column_decltype(rows.get(), i);
    columns.push_back({sqlite3_column_name(rows.get(), i), declared ? declared : ""});
  }
  PrintHeader(table, columns);
  std::vector<std::optional<std::string_view>> values(columns.size());
  while (sqlite3_step(rows.get()) == SQLITE_ROW) {
    for (int i = 0; i < count; ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), i));
      values[i] = text ? std::optional(std::string_view(text, sqlite3_column_bytes(rows.get(), i))) : std::nullopt;
    }
    PrintRow(columns, values);
  }
}

// A counter stands above the largest ID once it has handed that out.
// stored(column) reads the counter's value; empty when it is no integer.
template <class Stored>
void ReportExhaustedCounters(Stored&& stored) {
  struct Counter {
    const char* column;
    const char* table;
  };
  constexpr Counter kCounters[] = {{"EventLogID", "LOG"},
                                   {"RecordLogID", "RECORDLOG"},
                                   {"DownLoadLogID", "downloadlog"},
                                   {"AddressBookID", "addressbook"},
                                   {"MissObjectID", "MissObjlog"}};
  for (const Counter& counter : kCounters) {
    const std::optional<long long> next = stored(counter.column);
    if (next && *next > ledgerly::kLargestId) {
      std::printf("!! %s is exhausted (%lld): new %s records are refused until DBRearrange renumbers %s\n",
                  counter.column, *next, counter.table, counter.table);
    }
  }
}

int Dump(const Arguments& arguments) {
  ledgerly::DatabaseHandle db =
      ledgerly::OpenDatabaseFile(arguments.path, arguments.password, ledgerly::OpenMode::kExisting);
  if (!db) {
    std::fprintf(stderr, "ledgerly-db: cannot open %s (missing, not a database, or another password)\n",
                 arguments.path.c_str());
    return 1;
  }
  StatementHandle tables = ledgerly::PrepareEngineSql(
      db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name COLLATE NOCASE");
  std::vector<std::string> names;
  while (tables && sqlite3_step(tables.get()) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0)));
  }
  for (const std::string& name : names) DumpTable(db.get(), name);
  ReportExhaustedCounters([&](const char* column) -> std::optional<long long> {
    StatementHandle value = ledgerly::PrepareEngineSql(db.get(), std::string("SELECT ") + column + " FROM LogID");
    if (!value || sqlite3_step(value.get()) != SQLITE_ROW || sqlite3_column_type(value.get(), 0) != SQLITE_INTEGER) {
      return std::nullopt;
    }
    return sqlite3_column_int64(value.get(), 0);
  });
  return 0;
}

// The declared type of the file that a server column stands for.
std::string FileTypeName(ledgerly::ColumnType type) {
  switch (type) {
    case ledgerly::ColumnType::kInteger:
      return "INTEGER";
    case ledgerly::ColumnType::kText:
      return "TEXT";
    case ledgerly::ColumnType::kDateTime:
      return "DATETIME";
    case ledgerly::ColumnType::kBoolean:
      return "BOOLEAN";
    case ledgerly::ColumnType::kOther:
      break;
  }
  return "";
}

int DumpServer(const Arguments& arguments) {
  ledgerly::ServerHandle server = ledgerly::ConnectToServer(arguments.serverConnection);
  const std::optional<ledgerly::ServerCatalog> catalog =
      server ? ledgerly::ReadServerCatalog(server.get()) : std::nullopt;
  if (!catalog) {
    std::fprintf(stderr, "ledgerly-db: cannot reach the server\n");
    return 1;
  }
  std::vector<std::string> names;
  for (const auto& [place, origin] : catalog->origins) {
    if (names.empty() || names.back() != origin.table) names.push_back(origin.table);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return dvr::LowerAscii(a) < dvr::LowerAscii(b);
  });
  for (const std::string& table : names) {
    std::vector<DumpedColumn> columns;
    std::string select;
    for (const ledgerly::CatalogColumn& column : catalog->columns.ColumnsOf(table)) {
      columns.push_back({column.name, FileTypeName(column.type)});
      select += (select.empty() ? "" : ", ") + ledgerly::QuoteServerName(column.name);
    }
    // In the order the rows were logged, as the file shows them.
    ledgerly::ServerResult rows = ledgerly::RunOnServer(
        server.get(), "SELECT " + select + " FROM " + ledgerly::QuoteServerName(table) + " ORDER BY _rowid_");
    if (!rows) continue;
    PrintHeader(table, columns);
    std::vector<std::optional<std::string_view>> values(columns.size());
    for (int r = 0; r < PQntuples(rows.get()); ++r) {
      for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        values[c] = PQgetisnull(rows.get(), r, c) ? std::nullopt
                                                   : std::optional(std::string_view(PQgetvalue(rows.get(), r, c)));
      }
      PrintRow(columns, values);
    }
  }
  ReportExhaustedCounters([&](const char* column) -> std::optional<long long> {
    ledgerly::ServerResult value =
        ledgerly::RunOnServer(server.get(), "SELECT " + ledgerly::QuoteServerName(column) + " FROM logid");
    if (!value || PQntuples(value.get()) != 1 || PQgetisnull(value.get(), 0, 0)) return std::nullopt;
    return std::strtoll(PQgetvalue(value.get(), 0, 0), nullptr, 10);
  });
  return 0;
}

int Create(const Arguments& arguments) {
  if (!arguments.serverConnection.empty()) {
    if (!ledgerly::CreateServerDatabase(arguments.serverConnection, arguments.schemaVersion)) {
      std::fprintf(stderr, "ledgerly-db: cannot create the log on the server (not reachable, or it holds one already)\n");
      return 1;
    }
    return 0;
  }
  if (!ledgerly::CreateDatabase(arguments.path, arguments.password, arguments.schemaVersion)) {
    std::fprintf(stderr, "ledgerly-db: cannot create %s (it exists already, or its folder is not writable)\n",
                 arguments.path.c_str());
    return 1;
  }
  return 0;
}

// Every row of every table of the file, into the log on the server, as one
// transaction: the single-row tables' rows replace the server's, the other
// tables' rows join them in the file's order (the server's must be empty).
int Copy(const Arguments& arguments) {
  ledgerly::DbConnection file;
  if (!file.Open(arguments.path, arguments.password)) {
    std::fprintf(stderr, "ledgerly-db: cannot open %s (missing, not a database, or another password)\n",
                 arguments.path.c_str());
    return 1;
  }
  ledgerly::DbConnection server;
  if (!server.OpenServer(arguments.serverConnection)) {
    std::fprintf(stderr, "ledgerly-db: cannot reach a log on the server (make one with create --server)\n");
    return 1;
  }
  constexpr std::string_view kSingleRowTables[] = {"LogID", "FlushBuffer", "dbversion", "ArrangeTime"};
  ledgerly::DbCursor source(file);
  ledgerly::DbCursor target(server);
  bool copied = true;
  {
    ledgerly::WriteGroup group(server);
    const std::shared_ptr<const ledgerly::ColumnCatalog> catalog = file.Catalog();
    for (const std::string& table : catalog->Tables()) {
      const bool singleRow = std::any_of(std::begin(kSingleRowTables), std::end(kSingleRowTables),
                                         [&](std::string_view name) { return dvr::EqualsIgnoringCase(name, table); });
      if (singleRow) {
        copied = copied && server.Execute("DELETE FROM " + ledgerly::QuoteName(table));
      } else if (!target.Open("SELECT count(*) AS n FROM " + ledgerly::QuoteName(table), ledgerly::ReadSource::kWriter) ||
                 std::get<std::int64_t>(target.GetValue("n").value_or(std::int64_t{1})) != 0) {
        std::fprintf(stderr, "ledgerly-db: the server's %s is missing or holds rows already\n", table.c_str());
        copied = false;
      }
      target.Close();
      if (!copied) break;
      if (!source.Open("SELECT * FROM " + ledgerly::QuoteName(table), ledgerly::ReadSource::kSnapshot)) continue;
      std::vector<ledgerly::ColumnValue> row;
      for (; copied && !source.IsAtEnd(); source.MoveNext()) {
        row.clear();
        for (const ledgerly::CatalogColumn& column : catalog->ColumnsOf(table)) {
          if (std::optional<ledgerly::DbValue> value = source.GetValue(column.name)) row.push_back({column.name, *value});
        }
        copied = server.InsertRow(table, row).has_value();
      }
      source.Close();
    }
    if (!copied) group.Abandon();
  }
  if (!copied) {
    std::fprintf(stderr, "ledgerly-db: the copy failed; the server's log is as it was\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Arguments> arguments = Parse(argc, argv);
  if (!arguments) return Usage();
  if (arguments->command == "create") return Create(*arguments);
  if (arguments->command == "copy") return Copy(*arguments);
  return arguments->serverConnection.empty() ? Dump(*arguments) : DumpServer(*arguments);
}
