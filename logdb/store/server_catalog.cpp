// Reading the server's tables and columns.
#include "logdb/store/server_catalog.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "logdb/store/server_session.h"

namespace ledgerly {

// Turns the server's system tables into the catalog used for translating queries and for tracing
// result columns back to their tables. One query lists the columns of the current schema, a single
// pass groups them by table, and each type name is mapped to a column type on the way. Domain
// names are matched before plain types, since a domain is listed under its own name.
ColumnType ColumnTypeOfServerType(std::string_view typeName) {
  if (typeName == "ledgerly_datetime") return ColumnType::kDateTime;
  if (typeName == "ledgerly_boolean") return ColumnType::kBoolean;
  if (typeName == "int8" || typeName == "int4" || typeName == "int2") return ColumnType::kInteger;
  if (typeName == "text" || typeName == "varchar") return ColumnType::kText;
  return ColumnType::kOther;
}

std::optional<ServerCatalog> ReadServerCatalog(PGconn* connection) {
  ServerResult rows = RunOnServer(connection,
                                  "SELECT c.oid, c.relname, a.attnum, a.attname, t.typname "
                                  "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "JOIN pg_attribute a ON a.attrelid = c.oid JOIN pg_type t ON t.oid = a.atttypid "
                                  "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') "
                                  "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.oid, a.attnum");
  if (!rows) return std::nullopt;
  ServerCatalog catalog;
  std::vector<CatalogColumn> columns;
  std::string table;
  Oid tableOid = 0;
  // Runs at each change of table and once after the loop; the first call finds no name yet and
  // adds nothing.
  auto addTable = [&] {
    if (!table.empty()) catalog.columns.AddTable(table, std::move(columns));
    columns.clear();
  };
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    const Oid oid = static_cast<Oid>(std::strtoul(PQgetvalue(rows.get(), row, 0), nullptr, 10));
    if (oid != tableOid) {
      addTable();
      tableOid = oid;
      table = PQgetvalue(rows.get(), row, 1);
    }
    const int place = std::atoi(PQgetvalue(rows.get(), row, 2));
    const std::string name = PQgetvalue(rows.get(), row, 3);
    const ColumnType type = ColumnTypeOfServerType(PQgetvalue(rows.get(), row, 4));
    // The identity column is left out of both maps, so no query sees it as an ordinary column.
    if (name == kServerRowIdentity) continue;
    columns.push_back({name, type});
    catalog.origins[{oid, place}] = {table, name, type};
  }
  addTable();
  return catalog;
}

}  // namespace ledgerly
