// DbCursor: the library's one cursor. It reads the rows of a query from the
// engine as it moves, holding only the current row, so its memory does not
// grow with the rows. The rows are those of the moment of the open: it reads
// them in a transaction of a connection of its own (a snapshot), so that the
// writer goes on writing meanwhile. The row count comes from the same
// snapshot, counted by the engine without reading the rows out.
//
// When the query selects from a single table, every row keeps that table's
// row identity, so that edits, additions and deletions are written back to
// the table at once through the writer (Update, Delete). The snapshot does
// not show them; the cursor keeps what it wrote beside it (cursor_changes.h)
// and shows that instead.
//
// Inside a host transaction a snapshot would miss what the transaction has
// written so far, so the cursor then reads through the writer connection
// itself (ReadSource::kWriter): every call on such a cursor uses the writer,
// as every write-back does.
//
// On the server the snapshot is a repeatable-read transaction of the
// cursor's own connection, and the rows come from a cursor declared on the
// server, a batch at a time (store/server_rows.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/types.h"
#include "logdb/store/cursor_changes.h"
#include "logdb/store/db_connection.h"
#include "logdb/store/db_value.h"
#include "logdb/store/server_rows.h"

namespace ledgerly {

enum class EditMode { kNone, kAdding, kEditing };

enum class ReadSource {
  kSnapshot,  // a transaction of the cursor's own connection
  kWriter,    // the writer connection, inside its host transaction
};

class DbCursor {
 public:
  explicit DbCursor(DbConnection& connection) : connection_(connection) {}
  ~DbCursor() {
    holdSnapshot_ = false;
    Close();
  }
  DbCursor(const DbCursor&) = delete;
  DbCursor& operator=(const DbCursor&) = delete;

  // Closes first, then opens the query (a query that is empty reopens the
  // last one) and counts its rows. Positioned on the first row, or at the end
  // when there is none. False on any error, and for a statement that returns
  // no result columns (it is then not run). Without a source: through the
  // writer while it is in a host transaction, else a snapshot.
  bool Open(std::string_view query, ReadSource source) { return OpenQuery(query, source, true); }
  bool Open(std::string_view query) {
    return Open(query, connection_.InHostTransaction() ? ReadSource::kWriter : ReadSource::kSnapshot);
  }
  // The rows of a table in the order of its row identities (no sorting), with
  // the given columns, where filter (dialect text, may be empty) holds. Row
  // ranges of this order are what DbConnection::ShiftColumn takes. For a pass
  // over the rows, not a caller's table: the rows are not counted
  // (RecordCount is 0; IsAtEnd tells when they are done).
  bool OpenRowScan(std::string_view table, std::span<const std::string_view> columns, std::string_view filter,
                   ReadSource source);
  // While held, the cursor's snapshots are one: Close keeps the reading
  // transaction, and the next open of a snapshot reads in it again, seeing
  // the file as the first did. Letting go ends it once the cursor is closed.
  void HoldSnapshot(bool hold);
  // Open, and its connection is open too.
  bool IsOpen() const;
  // Abandons a pending add or edit, ends the snapshot and gives back the
  // memory the table took, the reading connection's page cache included.
  void Close();
  // Open through the writer connection.
  bool ReadsWriter() const { return open_ && source_ == ReadSource::kWriter; }

  int RecordCount() const;  // 0 when not open
  bool IsAtEnd() const;     // true when not open

  // False when not open, from the end position (MoveNext), or on an empty
  // result (MoveFirst, MoveLast). A move from the last row reaches the end.
  // MoveFirst reads the result again from its start; MoveLast reads it to its
  // end (twice, when the cursor added no rows).
  bool MoveFirst();
  bool MoveNext();
  bool MoveLast();

  // The value of a column of the current row (names match in any case);
  // empty when not open, at the end, or the query has no such column. Text is
  // valid until the cursor next moves, writes or closes.
  std::optional<DbValue> GetValue(std::string_view column) const;
  // Null reads as 0, an integer as itself (when it fits 32 bits), a boolean
  // as -1 or 0; any other value fails. The target is untouched on failure.
  bool GetInteger(std::string_view column, std::int32_t& target) const;
  // Null reads as false, a boolean as itself; any other value fails.
  bool GetBoolean(std::string_view column, bool& target) const;
  // The table rows are written back to (empty: the result is read only), and
  // the identity of the current row in it.
  const std::string& table() const { return table_; }
  std::optional<RowIdentity> CurrentRow() const;

  // Starts a new row (storing a pending edit first). False for a result that
  // cannot be written back (a join, a grouping, an expression column).
  bool AddNew();
  // Starts editing the current row; no write happens until Update.
  void Edit();
  // Only while adding or editing: the value is written into the pending row.
  // An absent text writes null; a date-time that names no moment is refused.
  bool SetInteger(std::string_view column, std::int32_t value);
  bool SetText(std::string_view column, std::optional<std::string_view> value);
  bool SetDateTime(std::string_view column, const SYSTEMTIME& value);
  // True at once when nothing is pending; otherwise writes the pending row to
  // the table and ends the edit. An added row becomes the current row.
  bool Update();
  void CancelUpdate();
  // Deletes the current row from the table; the cursor stays on it until it
  // moves, and getters fail on it meanwhile.
  bool Delete();

  EditMode editMode() const { return editMode_; }

 private:
  struct Column {
    std::string name;    // as the result names it
    std::string origin;  // the table column it comes from; empty for an expression
    ColumnType type;
    // An expression over a date-time column: its value reads as a date-time
    // when it has the canonical form.
    bool dateTimeExpression = false;
    int engineColumn = 0;  // its place in the server's result
  };
  enum class Place { kEngineRow, kAddedRow, kEnd };

  bool OpenQuery(std::string_view query, ReadSource source, bool count);
  bool OpenOnServer(const Translation& translation, ReadSource source, bool count);
  bool CountOnServer(PGconn* connection, const Translation& translation);
  DbValue ReadServerValue(size_t column) const;
  RowIdentity EngineRowIdentity() const;
  sqlite3* Reader();
  PGconn* ServerReader();
  void CloseResult();
  void EndSnapshot();
  bool CountRows(sqlite3* db, const Translation& translation);
  // Steps the engine's result to its next row that the cursor shows, or past
  // its last row to the rows the cursor added.
  void AdvanceEngine();
  bool StepEngine();
  void RestartEngine();
  void ToAddedRowFrom(size_t index);
  bool EngineRowShown() const;
  std::optional<size_t> ColumnIndex(std::string_view column) const;
  bool OnLiveRow() const;
  DbValue ReadEngineValue(size_t column) const;
  bool SetValue(std::string_view column, HeldValue value);
  std::vector<ColumnValue> PendingValues() const;
  bool StoreAddedRow();
  bool StoreEditedRow();

  // A column name asked for lately: where its text was, and its index.
  struct LookUp {
    const char* text = nullptr;
    size_t index = 0;
  };

  DbConnection& connection_;
  DatabaseHandle reader_;  // opened at the first snapshot, kept until destroyed
  ServerHandle serverReader_;  // the same on the server
  ServerRows serverRows_;  // the server's result, on the current row while kEngineRow
  bool onServer_ = false;  // the open result is the server's
  std::string query_;

  bool open_ = false;
  ReadSource source_ = ReadSource::kSnapshot;
  bool inSnapshot_ = false;    // the reading connection is in its transaction
  bool holdSnapshot_ = false;
  StatementHandle rows_;   // the engine's result, on the current row while kEngineRow
  int firstColumn_ = 0;    // 1 when column 0 of rows_ is the row identity
  std::string table_;      // the table rows are written back to; empty: read only
  std::vector<Column> columns_;
  mutable std::array<LookUp, 8> lookUps_{};
  std::int64_t engineRows_ = 0;  // counted at the open
  bool counted_ = false;
  Place place_ = Place::kEnd;
  std::int64_t engineIndex_ = -1;  // of the current row among the engine's rows
  size_t addedIndex_ = 0;
  CursorChanges changes_;

  EditMode editMode_ = EditMode::kNone;
  std::vector<std::optional<HeldValue>> pending_;  // per column: set since AddNew or Edit
};

}  // namespace ledgerly
