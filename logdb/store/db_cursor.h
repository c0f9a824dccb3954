// DbCursor: the library's one cursor. It is client-side: opening a query
// reads all of its rows, and the cursor then moves over them in memory. When
// the query selects from a single table, every row keeps that table's row
// identity, so that edits, additions and deletions are written back to the
// table at once (Update, Delete). Getters read the current row with the
// value conversions of the access layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/types.h"
#include "logdb/store/db_connection.h"
#include "logdb/store/db_value.h"

namespace ledgerly {

enum class EditMode { kNone, kAdding, kEditing };

class DbCursor {
 public:
  explicit DbCursor(DbConnection& connection) : connection_(connection) {}
  DbCursor(const DbCursor&) = delete;
  DbCursor& operator=(const DbCursor&) = delete;

  // Closes first, then reads the rows of the query (a query that is empty
  // reopens the last one). Positioned on the first row, or at the end when
  // there is none. False on any error, and for a statement that returns no
  // result columns (it is then not run).
  bool Open(std::string_view query);
  // Open, and its connection is open too.
  bool IsOpen() const;
  // Abandons a pending add or edit.
  void Close();

  int RecordCount() const;  // 0 when not open
  bool IsAtEnd() const;     // true when not open

  // False when not open, from the end position (MoveNext), or on an empty
  // result (MoveFirst, MoveLast). A move from the last row reaches the end.
  bool MoveFirst();
  bool MoveNext();
  bool MoveLast();

  // The value of a column of the current row (names match in any case);
  // empty when not open, at the end, or the query has no such column.
  std::optional<DbValue> GetValue(std::string_view column) const;
  // Null reads as 0, an integer as itself (when it fits 32 bits), a boolean
  // as -1 or 0; any other value fails. The target is untouched on failure.
  bool GetInteger(std::string_view column, std::int32_t& target) const;
  // Null reads as false, a boolean as itself; any other value fails.
  bool GetBoolean(std::string_view column, bool& target) const;

  // Starts a new row (storing a pending edit first). False for a result that
  // cannot be written back (a join, a grouping, an expression column).
  bool AddNew();
  // Starts editing the current row; no write happens until Update.
  void Edit();
  // Only while adding or editing: the value is written into the pending row.
  // An absent text writes null; an invalid date-time is refused.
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
  // A value as the cursor keeps it: trivially copyable, its text in text_.
  struct TextRef {
    std::uint32_t offset;
    std::uint32_t length;
  };
  using Cell = std::variant<std::monostate, std::int64_t, bool, double, TextRef, DateTime>;

  struct Column {
    std::string name;    // as the result names it
    std::string origin;  // the table column it comes from; empty for an expression
    ColumnType type;
  };

  std::optional<size_t> ColumnIndex(std::string_view column) const;
  bool OnLiveRow() const;
  size_t RowCount() const { return rowIds_.size(); }
  Cell& CellAt(size_t row, size_t column) { return cells_[row * columns_.size() + column]; }
  const Cell& CellAt(size_t row, size_t column) const { return cells_[row * columns_.size() + column]; }
  // Keeps text in text_; empty when text_ would outgrow 32-bit offsets.
  std::optional<TextRef> StoreText(std::string_view text);
  std::optional<Cell> ReadCell(sqlite3_stmt* statement, int index, ColumnType type);
  DbValue View(const Cell& cell) const;
  void Bind(sqlite3_stmt* statement, int index, const Cell& cell) const;
  bool SetValue(std::string_view column, Cell value);
  bool StoreAddedRow();
  bool StoreEditedRow();

  DbConnection& connection_;
  std::string query_;

  bool open_ = false;
  std::string table_;  // the table rows are written back to; empty: read only
  std::vector<Column> columns_;
  std::vector<Cell> cells_;  // row after row
  std::string text_;         // the text of every text cell, one after another
  std::vector<std::int64_t> rowIds_;
  std::vector<bool> deleted_;
  size_t liveRows_ = 0;
  size_t position_ = 0;  // RowCount() is the end position

  EditMode editMode_ = EditMode::kNone;
  std::vector<std::optional<Cell>> pending_;  // per column: set since AddNew or Edit
};

}  // namespace ledgerly
