// The client-side cursor: reading a query's rows, moving, and writing edits back.
#include "logdb/store/db_cursor.h"

#include <limits>
#include <type_traits>

#include "logdb/store/database_file.h"
#include "common/ascii.h"
#include "logdb/sql/sql_literals.h"

namespace ledgerly {
namespace {

// Steps a write statement to its end; true when it changed exactly one row.
bool ChangesOneRow(sqlite3* db, sqlite3_stmt* statement) {
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done && sqlite3_changes(db) == 1;
}

}  // namespace

std::optional<DbCursor::TextRef> DbCursor::StoreText(std::string_view text) {
  if (text_.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const TextRef ref{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(text.size())};
  text_.append(text);
  return ref;
}

std::optional<DbCursor::Cell> DbCursor::ReadCell(sqlite3_stmt* statement, int index, ColumnType type) {
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER: {
      const std::int64_t value = sqlite3_column_int64(statement, index);
      if (type == ColumnType::kBoolean) return value != 0;
      return value;
    }
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, index);
    default: {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
      std::string_view text(bytes ? bytes : "", sqlite3_column_bytes(statement, index));
      if (type == ColumnType::kDateTime) {
        if (std::optional<DateTime> value = ParseDateTimeText(text)) return *value;
      }
      std::optional<TextRef> ref = StoreText(text);
      if (!ref) return std::nullopt;
      return *ref;
    }
  }
}

DbValue DbCursor::View(const Cell& cell) const {
  return std::visit(
      [&](const auto& value) -> DbValue {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, TextRef>) {
          return std::string_view(text_).substr(value.offset, value.length);
        } else {
          return value;
        }
      },
      cell);
}

void DbCursor::Bind(sqlite3_stmt* statement, int index, const Cell& cell) const {
  struct Binder {
    sqlite3_stmt* statement;
    int index;
    const std::string& text;
    void operator()(std::monostate) const { sqlite3_bind_null(statement, index); }
    void operator()(std::int64_t v) const { sqlite3_bind_int64(statement, index, v); }
    void operator()(bool v) const { sqlite3_bind_int(statement, index, v ? 1 : 0); }
    void operator()(double v) const { sqlite3_bind_double(statement, index, v); }
    void operator()(TextRef v) const {
      sqlite3_bind_text(statement, index, text.data() + v.offset, static_cast<int>(v.length), SQLITE_TRANSIENT);
    }
    void operator()(const DateTime& v) const {
      sqlite3_bind_text(statement, index, FormatCanonical(v).data(), -1, SQLITE_TRANSIENT);
    }
  };
  std::visit(Binder{statement, index, text_}, cell);
}

bool DbCursor::Open(std::string_view query) {
  Close();
  if (!query.empty()) query_ = query;
  if (!connection_.IsOpen()) return false;
  std::optional<Translation> translation = connection_.Translate(query_);
  if (!translation) return false;

  sqlite3* db = connection_.native();
  StatementHandle statement;
  bool withRowIdentity = false;
  if (translation->singleTable) {
    // Fails for a view or a table without row identity: that result is read only.
    statement = PrepareEngineSql(db, translation->sqlWithRowIdentity);
    withRowIdentity = statement != nullptr;
  }
  if (!statement) statement = PrepareEngineSql(db, translation->sql);
  if (!statement) return false;

  const int first = withRowIdentity ? 1 : 0;
  const int count = sqlite3_column_count(statement.get());
  if (count <= first) return false;
  bool writable = withRowIdentity;
  std::string table;
  for (int i = first; i < count; ++i) {
    const char* name = sqlite3_column_name(statement.get(), i);
    const char* declared = sqlite3_column_decltype(statement.get(), i);
    const char* origin = sqlite3_column_origin_name(statement.get(), i);
    const char* originTable = sqlite3_column_table_name(statement.get(), i);
    columns_.push_back({name ? name : "", origin ? origin : "", ColumnTypeFromDeclaration(declared ? declared : "")});
    // Every column must come straight from the selected table for a row to be
    // written back; an expression such as count(*) makes the result read only.
    if (writable && (!origin || !originTable || !dvr::EqualsIgnoringCase(originTable, *translation->singleTable))) {
      writable = false;
    }
    if (originTable) table = originTable;
  }

  int result = SQLITE_ERROR;
  bool stored = true;
  while (stored && (result = sqlite3_step(statement.get())) == SQLITE_ROW) {
    rowIds_.push_back(withRowIdentity ? sqlite3_column_int64(statement.get(), 0) : 0);
    for (int i = first; i < count && stored; ++i) {
      std::optional<Cell> cell = ReadCell(statement.get(), i, columns_[i - first].type);
      stored = cell.has_value();
      if (stored) cells_.push_back(*cell);
    }
  }
  if (!stored || result != SQLITE_DONE) {
    Close();
    return false;
  }
  if (writable) table_ = table;
  deleted_.assign(RowCount(), false);
  liveRows_ = RowCount();
  position_ = 0;
  pending_.assign(columns_.size(), std::nullopt);
  open_ = true;
  return true;
}

bool DbCursor::IsOpen() const { return open_ && connection_.IsOpen(); }

void DbCursor::Close() {
  open_ = false;
  table_.clear();
  columns_.clear();
  cells_.clear();
  text_.clear();
  rowIds_.clear();
  deleted_.clear();
  liveRows_ = 0;
  position_ = 0;
  editMode_ = EditMode::kNone;
  pending_.clear();
}

int DbCursor::RecordCount() const { return IsOpen() ? static_cast<int>(liveRows_) : 0; }

bool DbCursor::IsAtEnd() const { return !IsOpen() || position_ >= RowCount(); }

bool DbCursor::OnLiveRow() const { return IsOpen() && position_ < RowCount() && !deleted_[position_]; }

bool DbCursor::MoveFirst() {
  if (!IsOpen() || liveRows_ == 0) return false;
  position_ = 0;
  while (deleted_[position_]) ++position_;
  return true;
}

bool DbCursor::MoveNext() {
  if (IsAtEnd()) return false;
  do {
    ++position_;
  } while (position_ < RowCount() && deleted_[position_]);
  return true;
}

bool DbCursor::MoveLast() {
  if (!IsOpen() || liveRows_ == 0) return false;
  position_ = RowCount() - 1;
  while (deleted_[position_]) --position_;
  return true;
}

std::optional<size_t> DbCursor::ColumnIndex(std::string_view column) const {
  // Callers mostly spell a name as the schema does: look for that first.
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].name == column) return i;
  }
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (dvr::EqualsIgnoringCase(columns_[i].name, column)) return i;
  }
  return std::nullopt;
}

std::optional<DbValue> DbCursor::GetValue(std::string_view column) const {
  if (!OnLiveRow()) return std::nullopt;
  std::optional<size_t> index = ColumnIndex(column);
  if (!index) return std::nullopt;
  return View(CellAt(position_, *index));
}

bool DbCursor::GetInteger(std::string_view column, std::int32_t& target) const {
  const std::optional<DbValue> value = GetValue(column);
  if (!value) return false;
  if (IsNull(*value)) {
    target = 0;
  } else if (const bool* flag = std::get_if<bool>(&*value)) {
    target = *flag ? -1 : 0;
  } else if (const std::int64_t* number = std::get_if<std::int64_t>(&*value)) {
    if (*number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max()) {
      return false;
    }
    target = static_cast<std::int32_t>(*number);
  } else {
    return false;
  }
  return true;
}

bool DbCursor::GetBoolean(std::string_view column, bool& target) const {
  const std::optional<DbValue> value = GetValue(column);
  if (!value) return false;
  if (IsNull(*value)) {
    target = false;
  } else if (const bool* flag = std::get_if<bool>(&*value)) {
    target = *flag;
  } else {
    return false;
  }
  return true;
}

bool DbCursor::AddNew() {
  if (!IsOpen() || table_.empty()) return false;
  if (editMode_ != EditMode::kNone && !Update()) return false;
  pending_.assign(columns_.size(), std::nullopt);
  editMode_ = EditMode::kAdding;
  return true;
}

void DbCursor::Edit() {
  if (editMode_ == EditMode::kEditing) return;
  pending_.assign(columns_.size(), std::nullopt);
  editMode_ = EditMode::kEditing;
}

bool DbCursor::SetValue(std::string_view column, Cell value) {
  if (editMode_ == EditMode::kNone || !IsOpen() || table_.empty()) return false;
  std::optional<size_t> index = ColumnIndex(column);
  if (!index) return false;
  pending_[*index] = value;
  return true;
}

bool DbCursor::SetInteger(std::string_view column, std::int32_t value) {
  return SetValue(column, static_cast<std::int64_t>(value));
}

bool DbCursor::SetText(std::string_view column, std::optional<std::string_view> value) {
  if (!value) return SetValue(column, std::monostate{});
  if (editMode_ == EditMode::kNone) return false;
  std::optional<TextRef> ref = StoreText(*value);
  return ref && SetValue(column, *ref);
}

bool DbCursor::SetDateTime(std::string_view column, const SYSTEMTIME& value) {
  std::optional<DateTime> converted = FromSystemTime(value);
  return converted && SetValue(column, *converted);
}

bool DbCursor::Update() {
  if (editMode_ == EditMode::kNone) return true;
  const bool stored = editMode_ == EditMode::kAdding ? StoreAddedRow() : StoreEditedRow();
  if (stored) CancelUpdate();
  return stored;
}

bool DbCursor::StoreAddedRow() {
  if (!IsOpen()) return false;
  std::string names;
  std::string places;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!pending_[i]) continue;
    names += (names.empty() ? "" : ", ") + QuoteName(columns_[i].origin);
    places += places.empty() ? "?" : ", ?";
  }
  const std::string sql = names.empty()
                              ? "INSERT INTO " + QuoteName(table_) + " DEFAULT VALUES"
                              : "INSERT INTO " + QuoteName(table_) + " (" + names + ") VALUES (" + places + ")";
  sqlite3_stmt* statement = connection_.Reusable(sql);
  if (!statement) return false;
  int place = 1;
  for (const std::optional<Cell>& value : pending_) {
    if (value) Bind(statement, place++, *value);
  }
  if (!ChangesOneRow(connection_.native(), statement)) return false;

  rowIds_.push_back(sqlite3_last_insert_rowid(connection_.native()));
  for (const std::optional<Cell>& value : pending_) cells_.push_back(value.value_or(std::monostate{}));
  deleted_.push_back(false);
  ++liveRows_;
  position_ = RowCount() - 1;
  return true;
}

bool DbCursor::StoreEditedRow() {
  if (!OnLiveRow()) return false;
  std::string assignments;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (pending_[i]) assignments += (assignments.empty() ? "" : ", ") + QuoteName(columns_[i].origin) + " = ?";
  }
  if (assignments.empty()) return true;
  sqlite3_stmt* statement =
      connection_.Reusable("UPDATE " + QuoteName(table_) + " SET " + assignments + " WHERE _rowid_ = ?");
  if (!statement) return false;
  int place = 1;
  for (const std::optional<Cell>& value : pending_) {
    if (value) Bind(statement, place++, *value);
  }
  sqlite3_bind_int64(statement, place, rowIds_[position_]);
  if (!ChangesOneRow(connection_.native(), statement)) return false;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (pending_[i]) CellAt(position_, i) = *pending_[i];
  }
  return true;
}

void DbCursor::CancelUpdate() {
  editMode_ = EditMode::kNone;
  pending_.assign(columns_.size(), std::nullopt);
}

bool DbCursor::Delete() {
  if (!OnLiveRow() || table_.empty()) return false;
  sqlite3_stmt* statement = connection_.Reusable("DELETE FROM " + QuoteName(table_) + " WHERE _rowid_ = ?");
  if (!statement) return false;
  sqlite3_bind_int64(statement, 1, rowIds_[position_]);
  if (!ChangesOneRow(connection_.native(), statement)) return false;
  CancelUpdate();
  deleted_[position_] = true;
  --liveRows_;
  return true;
}

}  // namespace ledgerly
