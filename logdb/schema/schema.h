// The installation's schema: the tables the log database file holds. The
// library itself never creates a table; this is what `ledgerly-db create`
// (and the tests) make a new file with.
#pragma once

#include <string>
#include <string_view>

#include "logdb/store/database_key.h"

namespace ledgerly {

// The schema version a new file gets unless told otherwise. The playback
// table exists from version 4 on, MissObjlog from version 8 on.
inline constexpr int kCurrentSchemaVersion = 8;

// Creates a new database file at path with every table of the version and one
// row in each single-row table (LogID counters 1, an empty FlushBuffer, the
// version in dbversion, a null ArrangeTime). False when a file is already
// there or anything fails; a file left half-made is removed.
bool CreateDatabase(const std::string& path, std::string_view password, int schemaVersion);
// The same, keyed with a key made by DatabaseKey (a raw key gives the file its
// salt as well).
bool CreateDatabase(const std::string& path, const DatabaseKey& key, int schemaVersion);

// The same tables and rows on a database server (libpq's connection string),
// in its current schema, as one transaction: INTEGER columns are bigint,
// DATETIME and BOOLEAN columns of the domains ledgerly_datetime (text) and
// ledgerly_boolean (bigint), so that every value reads and compares as in
// the file; each table ends with the hidden row identity _rowid_. False when
// the server cannot be reached, already holds the log, or anything fails
// (nothing is left then).
bool CreateServerDatabase(const std::string& connectionString, int schemaVersion);

}  // namespace ledgerly
