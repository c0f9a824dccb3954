// What the access layer knows of the server's tables: the catalog that the
// dialect translator reads, and where each column of a result comes from (the
// server names a result column's table and place in it by number), so that
// a cursor reads each value by its declared type and knows when its rows can
// be written back.
//
// On the server a DATETIME column is of the domain ledgerly_datetime (text
// in the canonical form, as in the file), a BOOLEAN column of the domain
// ledgerly_boolean (0 or 1), an INTEGER column a bigint; every table has a
// last, hidden column _rowid_, the row's identity, which no result shows.
#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "logdb/sql/column_catalog.h"

namespace ledgerly {

inline constexpr std::string_view kServerRowIdentity = "_rowid_";

struct ServerColumnOrigin {
  std::string table;
  std::string column;
  ColumnType type;
};

struct ServerCatalog {
  ColumnCatalog columns;
  // Keyed by the table's number and the column's place in it.
  std::map<std::pair<Oid, int>, ServerColumnOrigin> origins;

  const ServerColumnOrigin* Origin(Oid table, int column) const {
    const auto found = origins.find({table, column});
    return found == origins.end() ? nullptr : &found->second;
  }
};

// The tables of the connection's current schema; empty when it cannot be read.
std::optional<ServerCatalog> ReadServerCatalog(PGconn* connection);

// The column type a server type name stands for.
ColumnType ColumnTypeOfServerType(std::string_view typeName);

}  // namespace ledgerly
