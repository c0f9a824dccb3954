// The rows of a query on the server, streamed: a cursor declared on the
// server inside the reading transaction, fetched a batch of rows at a time,
// so that only one batch is ever held, however many rows the query has.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "logdb/store/server_session.h"

namespace ledgerly {

class ServerRows {
 public:
  ServerRows() = default;
  ~ServerRows() { Close(); }
  ServerRows(const ServerRows&) = delete;
  ServerRows& operator=(const ServerRows&) = delete;

  // Declares the cursor for sql on the connection, which must be inside a
  // transaction, and reads the result's columns. False on any error. Before
  // the first row until Step.
  bool Open(PGconn* connection, std::string sql);
  bool IsOpen() const { return description_ != nullptr; }
  // Ends the cursor on the server (when its transaction still runs).
  void Close();

  // To the next row, fetching the next batch when the one held is done;
  // false past the last row (or on an error, which ends the rows too).
  bool Step();
  // Back before the first row: the cursor is declared again, in the same
  // transaction, and so reads the same rows.
  bool Restart();

  int columnCount() const { return PQnfields(description_.get()); }
  std::string_view ColumnName(int column) const { return PQfname(description_.get(), column); }
  // The table (0 for an expression) and the place in it that the column comes from.
  Oid ColumnTable(int column) const { return PQftable(description_.get(), column); }
  int ColumnPlace(int column) const { return PQftablecol(description_.get(), column); }
  Oid ColumnType(int column) const { return PQftype(description_.get(), column); }

  // Of the current row; the text stays valid until the next Step.
  bool IsNull(int column) const { return PQgetisnull(batch_.get(), row_, column) != 0; }
  std::string_view Text(int column) const {
    return {PQgetvalue(batch_.get(), row_, column), static_cast<size_t>(PQgetlength(batch_.get(), row_, column))};
  }

 private:
  bool Declare();

  PGconn* connection_ = nullptr;
  std::string sql_;
  ServerResult description_;
  ServerResult batch_;
  int row_ = 0;
  bool exhausted_ = false;
};

}  // namespace ledgerly
