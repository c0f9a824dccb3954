// ledgerly-db: creates a log database file with the installation's schema,
// and prints every table of one.
//
//   ledgerly-db create FOLDER FILE [--schema-version N] [--password P]
//   ledgerly-db dump FOLDER FILE [--password P]
//
// Without --password the build's default database password is used. The
// password is never printed, and neither are the device passwords of the
// address book: a dump shows them as (hidden). After the tables a dump names
// every ID counter that is exhausted (its log refuses new records until
// maintenance renumbers it), each on a line beginning with "!!".
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logdb/store/database_file.h"
#include "logdb/store/db_connection.h"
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
  std::string password{ledgerly::DefaultPassword()};
  int schemaVersion = ledgerly::kCurrentSchemaVersion;
};

int Usage() {
  std::fprintf(stderr,
               "usage: ledgerly-db create FOLDER FILE [--schema-version N] [--password P]\n"
               "       ledgerly-db dump FOLDER FILE [--password P]\n");
  return 2;
}

std::optional<Arguments> Parse(int argc, char** argv) {
  if (argc < 4) return std::nullopt;
  Arguments arguments;
  arguments.command = argv[1];
  if (arguments.command != "create" && arguments.command != "dump") return std::nullopt;
  arguments.path = (std::filesystem::path(argv[2]) / argv[3]).string();
  for (int i = 4; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    if (option == "--password" && *argv[i + 1]) {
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

void DumpTable(sqlite3* db, const std::string& table) {
  StatementHandle rows = ledgerly::PrepareEngineSql(db, "SELECT * FROM " + ledgerly::QuoteName(table));
  if (!rows) return;
  const int columns = sqlite3_column_count(rows.get());
  std::string header = "== " + table + " (";
  for (int i = 0; i < columns; ++i) {
    const char* declared = sqlite3_column_decltype(rows.get(), i);
    header += std::string(i ? ", " : "") + sqlite3_column_name(rows.get(), i) + " " + (declared ? declared : "");
  }
  std::printf("%s)\n", header.c_str());
  while (sqlite3_step(rows.get()) == SQLITE_ROW) {
    std::string line;
    for (int i = 0; i < columns; ++i) {
      if (i) line += '|';
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), i));
      if (!text) {
        line += "NULL";
      } else if (dvr::EqualsIgnoringCase(sqlite3_column_name(rows.get(), i), "Password")) {
        line += "(hidden)";
      } else {
        line += Printable(std::string_view(text, sqlite3_column_bytes(rows.get(), i)));
      }
    }
    std::printf("%s\n", line.c_str());
  }
}

// A counter stands above the largest ID once it has handed that out.
void ReportExhaustedCounters(sqlite3* db) {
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
    StatementHandle value = ledgerly::PrepareEngineSql(db, std::string("SELECT ") + counter.column + " FROM LogID");
    if (!value || sqlite3_step(value.get()) != SQLITE_ROW || sqlite3_column_type(value.get(), 0) != SQLITE_INTEGER) {
      continue;
    }
    const sqlite3_int64 next = sqlite3_column_int64(value.get(), 0);
    if (next > ledgerly::kLargestId) {
      std::printf("!! %s is exhausted (%lld): new %s records are refused until DBRearrange renumbers %s\n",
                  counter.column, static_cast<long long>(next), counter.table, counter.table);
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
  ReportExhaustedCounters(db.get());
  return 0;
}

int Create(const Arguments& arguments) {
  if (!ledgerly::CreateDatabase(arguments.path, arguments.password, arguments.schemaVersion)) {
    std::fprintf(stderr, "ledgerly-db: cannot create %s (it exists already, or its folder is not writable)\n",
                 arguments.path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Arguments> arguments = Parse(argc, argv);
  if (!arguments) return Usage();
  return arguments->command == "create" ? Create(*arguments) : Dump(*arguments);
}
