// dvrview log.
#include "host/src/cli/commands.h"
#include "host/src/core/host_error.h"
#include "host/src/jobs/log_tables.h"
#include "host/src/report/text_table.h"

namespace dvrview {

namespace {

// Prints rows of the log database, either from one named table or from the default set. RunLog
// settles the tables first, then opens a Host with only the database side in use and reads and
// prints one table after another. The reporter's style decides the shape: one JSON object for each
// row, or a text table under a title.
struct LogOptions {
  std::string database;
  std::string table;
  // Stays 0 unless --limit is given, as the option accepts nothing below 1.
  int limit = 0;
};

int RunLog(const LogOptions& options, const GlobalOptions& global) {
  std::vector<const LogTable*> tables;
  if (options.table.empty()) {
    tables = DefaultLogTables();
  } else if (const LogTable* table = FindLogTable(options.table)) {
    tables.push_back(table);
  } else {
    // Thrown before the Host is built, so a mistyped table name ends the command without loading
    // the libraries.
    throw HostError("no log table '" + options.table + "' (dvrview log --help lists them)");
  }
  std::unique_ptr<Reporter> reporter = global.MakeReporter();
  LibraryOptions libraries = DatabaseLibraryOptions(options.database);
  // Reading the log needs neither live pictures nor playback, so both are switched off before the
  // Host is made.
  libraries.live = false;
  libraries.playback = false;
  Host host({global.Libraries(), libraries});
  for (const LogTable* table : tables) {
    const LogRows rows = ReadLogTable(host.modules().ledgerly, *table, options.limit);
    if (reporter->style() == Reporter::Style::kJson) {
      for (const auto& row : rows.rows) {
        JsonObject values;
        // Cells are paired with column names by position, so a row must have at least as many
        // cells as the header.
        for (size_t c = 0; c < rows.header.size(); ++c) values.Add(rows.header[c], row[c]);
        reporter->Block("log-row", {}, JsonObject().Add("table", table->name).AddRaw("values", values.Text()));
      }
      continue;
    }
    // The title is printed for an empty table too, with (0 rows), whereas the JSON branch prints
    // nothing for one.
    std::vector<std::string> lines = {std::string(table->name) + " (" + std::to_string(rows.rows.size()) + " rows):"};
    for (const std::string& line : TextTable(rows.header, rows.rows)) lines.push_back("  " + line);
    reporter->Block("log-table", lines, {});
  }
  return 0;
}

std::string TableList() {
  std::string list = "Tables:";
  for (const LogTable& table : LogTables()) list += std::string(" ") + table.name;
  // These names are written out by hand, while RunLog takes its default from DefaultLogTables; a
  // change there needs one here.
  return list + "\nWithout TABLE: LOG, RECORDLOG and downloadlog.\n";
}

}  // namespace

Command AddLogCommand(CLI::App& app, const GlobalOptions& global) {
  auto options = std::make_shared<LogOptions>();
  CLI::App* log = app.add_subcommand("log", "print the rows of the log database's tables");
  AddDatabaseOption(*log, options->database, true);
  log->add_option("table", options->table, "one table (any letter case)");
  log->add_option("--limit", options->limit, "only the newest N rows of each table")->check(CLI::Range(1, 1000000));
  log->footer(TableList());
  return {log, [options, &global] { return RunLog(*options, global); }};
}

}  // namespace dvrview
