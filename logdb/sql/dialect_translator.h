// Turns a statement of the dialect that the library and its callers write
// into one the engine runs. The dialect is the engine's own SQL with these
// additions:
//   DELETE * FROM t ...            the * is dropped
//   #2024-3-5 14:03:07#            a date-time literal, becomes canonical text
//   TRUE, FALSE                    become 1 and 0 (booleans are stored so)
//   '2024-3-5 14:03:07'            quoted date-time text is made canonical where
//                                  it meets a DATETIME column: as that column's
//                                  value in an INSERT, or compared with (=, <>,
//                                  <, ..., BETWEEN, IN) or assigned to it
// Table and column names already match in any case, and LIKE follows the
// dialect through the engine's like() function (sql/like_pattern.h).
//
// For the database server (SqlTarget::kServer) a statement gets these
// rewrites besides: quoted names ("x", [x], `x`) become the server's quoted
// name in lower case, as its unquoted names fold, so that names match in any
// case there too; == becomes =; a LIKE becomes the server's case-blind match
// of the pattern as a regular expression (sql/like_pattern.h), and so takes
// a quoted pattern only (and a quoted ESCAPE character); in CREATE TABLE and
// ALTER TABLE the declared types INTEGER, DATETIME and BOOLEAN become the
// server's (bigint, ledgerly_datetime, ledgerly_boolean), and a new table
// gets the hidden row identity _rowid_ as its last column.
// Quoted text and quoted names are never changed otherwise, so a TEXT column
// keeps its value whatever it looks like.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logdb/sql/column_catalog.h"

namespace ledgerly {

// Where the statement runs: the database file's engine, or the server.
enum class SqlTarget { kFile, kServer };

struct Translation {
  std::string sql;
  // CREATE, ALTER or DROP: the catalog must be read again afterwards.
  bool changesSchema = false;
  // Set for a SELECT over one table without join, grouping or compound: its
  // result rows are rows of that table, so a cursor can write them back.
  std::optional<std::string> singleTable;
  // For such a SELECT: sql with the row identity (_rowid_) as first column.
  std::string sqlWithRowIdentity;
  // For a statement that returns rows (SELECT, WITH, VALUES): one that counts
  // them, without the ORDER BY that cannot change the count; empty otherwise.
  std::string countSql;
  // For a SELECT: one entry per result column, true for an expression that
  // refers to a DATETIME column (max(StartTime), say). Empty when the result
  // columns cannot be told (a * over a join or a subquery).
  std::vector<bool> dateTimeExpressions;
};

// Empty for text that is not one statement: unclosed quotes, brackets,
// comments or date literals, an invalid #date-time#, nothing but white space,
// or a second statement after a semicolon.
// For the server also a LIKE whose pattern is not quoted text.
std::optional<Translation> TranslateStatement(std::string_view statement, const ColumnCatalog& catalog,
                                              SqlTarget target = SqlTarget::kFile);

}  // namespace ledgerly
