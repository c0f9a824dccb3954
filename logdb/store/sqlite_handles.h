// Owners of the engine's handles: a database connection and a prepared
// statement, each closed exactly once by its destructor.
#pragma once

#include <sqlite3.h>

#include <memory>

namespace ledgerly {

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

}  // namespace ledgerly
