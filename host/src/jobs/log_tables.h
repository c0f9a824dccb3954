// The tables of the log database as dvrview reads them through the cursor:
// their columns and types (the cursor names no columns itself), and the rows
// as text. Only tables of this list can be asked for, so nothing a person
// types becomes part of a statement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/src/core/module_api.h"

namespace dvrview {

enum class ColumnType { kInteger, kText, kDateTime, kBoolean };

struct LogColumn {
  const char* name;
  ColumnType type;
  bool secret = false;  // shown only as set or empty
};

struct LogTable {
  const char* name;
  std::vector<LogColumn> columns;
  const char* orderBy;  // the row order: oldest first
};

const std::vector<LogTable>& LogTables();
// The table of that name, in any letter case; nullptr when there is none.
const LogTable* FindLogTable(std::string_view name);
// The tables `log` shows when asked for none: those the viewer logs into.
std::vector<const LogTable*> DefaultLogTables();

struct LogRows {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;  // oldest first
};

// Every row of table (the newest `limit` when limit > 0). HostError when the
// database cannot open the table.
LogRows ReadLogTable(const LedgerlyApi& ledgerly, const LogTable& table, int limit = 0);

}  // namespace dvrview
