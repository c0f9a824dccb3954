// The streaming cursor: opening and counting a query on a snapshot, moving,
// reading values, and writing edits back.
#include "logdb/store/db_cursor.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "common/ascii.h"
#include "logdb/sql/sql_literals.h"
#include "logdb/store/database_file.h"

namespace ledgerly {

// The reading connection is opened at first use and kept when a result closes, so later queries
// share it. Null when it does not open; the next call then tries again.
sqlite3* DbCursor::Reader() {
  if (!reader_) reader_ = connection_.OpenReader();
  return reader_.get();
}

// Null when the log is not on a server. The reader is replaced only outside a snapshot, because a
// new connection would not have the transaction that the open snapshot lives in.
PGconn* DbCursor::ServerReader() {
  ServerConnection* server = connection_.server();
  if (!server) return nullptr;
  // A reader whose server went away is made again at the next snapshot.
  if (serverReader_ && !inSnapshot_ && !EnsureConnected(serverReader_.get())) serverReader_.reset();
  if (!serverReader_) serverReader_ = server->OpenReader();
  return serverReader_.get();
}

// Valid only when firstColumn_ is 1, that is when the statement was opened with the identity as
// its column 0; callers check firstColumn_ or a non-empty table_ first. Server text that does not
// parse gives 0.
RowIdentity DbCursor::EngineRowIdentity() const {
  if (!onServer_) return sqlite3_column_int64(rows_.get(), 0);
  const std::string_view text = serverRows_.Text(0);
  RowIdentity row = 0;
  std::from_chars(text.data(), text.data() + text.size(), row);
  return row;
}

// Table and column names are quoted here, but the filter goes in as dialect text, so values inside
// it must already be written as literals. The rows are not counted, so RecordCount answers 0 for
// such a scan.
bool DbCursor::OpenRowScan(std::string_view table, std::span<const std::string_view> columns, std::string_view filter,
                           ReadSource source) {
  std::string query = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) query += (i ? ", " : "") + QuoteName(columns[i]);
  query += " FROM " + QuoteName(table);
  if (!filter.empty()) query += " WHERE " + std::string(filter);
  query += " ORDER BY _rowid_";
  return OpenQuery(query, source, false);
}

// An empty query runs the last one again, since closing keeps query_. The old result is closed
// before anything can fail, so a failed open leaves the cursor closed and not on the previous
// rows.
bool DbCursor::OpenQuery(std::string_view query, ReadSource source, bool count) {
  Close();
  if (!query.empty()) query_ = query;
  if (!connection_.IsOpen()) return false;
  std::optional<Translation> translation = connection_.Translate(query_);
  if (!translation) return false;

  source_ = source;
  if (connection_.OnServer()) return OpenOnServer(*translation, source, count);
  // The writer's own handle also sees what an open host transaction has written so far; the
  // reader's connection sees only what is committed.
  sqlite3* db = source == ReadSource::kWriter ? connection_.native() : Reader();
  if (!db) return false;
  // The count and the rows come from one snapshot: the transaction begins
  // here and its first read fixes what it sees.
  if (source == ReadSource::kSnapshot && !inSnapshot_) {
    if (!RunEngineSql(db, "BEGIN")) return false;
    inSnapshot_ = true;
    // Paired with SnapshotEnds in EndSnapshot. A held snapshot skips this block at the next open,
    // so it is counted once however many queries read from it.
    connection_.SnapshotBegins();
  }

  bool withRowIdentity = false;
  if (translation->singleTable) {
    // Fails for a view or a table without row identity: that result is read only.
    rows_ = PrepareEngineSql(db, translation->sqlWithRowIdentity);
    withRowIdentity = rows_ != nullptr;
  }
  if (!rows_) rows_ = PrepareEngineSql(db, translation->sql);
  if (!rows_) {
    Close();
    return false;
  }

  // This is both an offset and a flag. With the identity in front, a result of 3 columns has 4
  // engine columns, and result column 0 is read from engine column 1. At 0 there is no identity to
  // read.
  firstColumn_ = withRowIdentity ? 1 : 0;
  const int engineColumns = sqlite3_column_count(rows_.get());
  // A statement that returns no columns is no query, and the open fails.
  if (engineColumns <= firstColumn_) {
    Close();
    return false;
  }
  const int resultColumns = engineColumns - firstColumn_;
  // The flags go by position, so they are used only when there is exactly one for each result
  // column; otherwise a flag could land on the wrong column.
  const bool flagsFit = translation->dateTimeExpressions.size() == static_cast<size_t>(resultColumns);
  bool writable = withRowIdentity;
  std::string table;
  for (int i = firstColumn_; i < engineColumns; ++i) {
    const char* name = sqlite3_column_name(rows_.get(), i);
    const char* declared = sqlite3_column_decltype(rows_.get(), i);
    const char* origin = sqlite3_column_origin_name(rows_.get(), i);
    const char* originTable = sqlite3_column_table_name(rows_.get(), i);
    Column column{name ? name : "", origin ? origin : "", ColumnTypeFromDeclaration(declared ? declared : "")};
    // A declared type takes precedence: only a column without one, such as an expression, takes
    // the date-time flag.
    column.dateTimeExpression = !declared && flagsFit && translation->dateTimeExpressions[i - firstColumn_];
    columns_.push_back(std::move(column));
    // Every column must come straight from the selected table for a row to be
    // written back; an expression such as count(*) makes the result read only.
    if (writable && (!origin || !originTable || !dvr::EqualsIgnoringCase(originTable, *translation->singleTable))) {
      writable = false;
    }
    // The engine's own spelling of the table name is kept. For a writable result every column
    // names the same table, so it does not matter that the last one wins.
    if (originTable) table = originTable;
  }

  if (count && !CountRows(db, *translation)) {
    Close();
    return false;
  }
  counted_ = count;
  // An empty table_ marks the result as read only: AddNew, SetValue, CurrentRow and Delete all
  // refuse on it.
  if (writable) table_ = table;
  pending_.assign(columns_.size(), std::nullopt);
  open_ = true;
  // Counting may have stepped through rows_, so reading starts over. AdvanceEngine then places the
  // cursor on the first row, or at the end for an empty result, which still counts as a successful
  // open.
  RestartEngine();
  AdvanceEngine();
  return true;
}

// The server's counterpart of the rest of OpenQuery. The order matters: the transaction or
// savepoint comes first, then the rows, then the count on the same connection, and the columns are
// described only once all of that has worked.
bool DbCursor::OpenOnServer(const Translation& translation, ReadSource source, bool count) {
  onServer_ = true;
  ServerConnection* server = connection_.server();
  PGconn* db = source == ReadSource::kWriter ? server->native() : ServerReader();
  if (!db) return false;
  if (source == ReadSource::kSnapshot && !inSnapshot_) {
    // Under repeatable read every statement of the transaction sees the same state, so the count
    // and the rows agree, as do the queries of a held snapshot.
    if (!RunServerCommand(db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return false;
    inSnapshot_ = true;
  }
  // In the writer's transaction a failed statement would end the host's
  // transaction: a savepoint keeps the failure to the open.
  const bool guarded = source == ReadSource::kWriter && RunServerCommand(db, "SAVEPOINT cursor_open");
  bool withRowIdentity = false;
  if (translation.singleTable) {
    withRowIdentity = serverRows_.Open(db, translation.sqlWithRowIdentity);
    // Rolling back to the savepoint makes the transaction usable again for the plain query below.
    // The savepoint itself survives this, so it can be rolled back to once more and is released in
    // the end.
    if (!withRowIdentity && guarded) RunServerCommand(db, "ROLLBACK TO SAVEPOINT cursor_open");
  }
  // A failed statement ends a snapshot's transaction too: that of the plain
  // query then begins afresh.
  if (!withRowIdentity && source == ReadSource::kSnapshot && translation.singleTable) {
    EndSnapshot();
    if (!RunServerCommand(db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return false;
    inSnapshot_ = true;
  }
  const bool opened = withRowIdentity || serverRows_.Open(db, translation.sql);
  const bool counted = opened && (!count || CountOnServer(db, translation));
  if (guarded) {
    if (!counted) RunServerCommand(db, "ROLLBACK TO SAVEPOINT cursor_open");
    RunServerCommand(db, "RELEASE SAVEPOINT cursor_open");
  }
  if (!counted) {
    Close();
    return false;
  }

  const std::shared_ptr<const ServerCatalog> catalog = connection_.serverCatalog();
  firstColumn_ = withRowIdentity ? 1 : 0;
  const int engineColumns = serverRows_.columnCount();
  bool writable = withRowIdentity;
  std::string table;
  for (int i = firstColumn_; i < engineColumns; ++i) {
    // The server reports table and place numbers for each column, and the catalog turns them into
    // names and types. Null means an expression or a column the catalog does not know; either
    // makes the result read only.
    const ServerColumnOrigin* origin =
        catalog ? catalog->Origin(serverRows_.ColumnTable(i), serverRows_.ColumnPlace(i)) : nullptr;
    // The hidden identity of a table, which a * brings along, is no column of the result.
    if (serverRows_.ColumnName(i) == kServerRowIdentity && !origin) continue;
    Column column{std::string(serverRows_.ColumnName(i)), origin ? origin->column : "",
                  origin ? origin->type : ColumnType::kOther};
    // The server's position is stored because skipped columns leave gaps. If the server sends
    // identity, A, hidden identity, B, then B is columns_[1] but engine column 3.
    column.engineColumn = i;
    columns_.push_back(std::move(column));
    if (writable && (!origin || !dvr::EqualsIgnoringCase(origin->table, *translation.singleTable))) writable = false;
    if (origin) table = origin->table;
  }
  if (columns_.empty()) {
    Close();
    return false;
  }
  // Compared only after the loop, when the hidden identity columns have been left out and the
  // number of result columns is final.
  const bool flagsFit = translation.dateTimeExpressions.size() == columns_.size();
  for (size_t i = 0; i < columns_.size(); ++i) {
    columns_[i].dateTimeExpression = columns_[i].origin.empty() && flagsFit && translation.dateTimeExpressions[i];
  }
  counted_ = count;
  if (writable) table_ = table;
  pending_.assign(columns_.size(), std::nullopt);
  open_ = true;
  engineIndex_ = -1;  // the cursor was just declared: before its first row
  AdvanceEngine();
  return true;
}

// The count runs on the connection that reads the rows, and so inside the same transaction. Unlike
// CountRows, a count statement that fails is not followed by stepping: the failure has already
// spoilt the transaction the rows are read in.
bool DbCursor::CountOnServer(PGconn* connection, const Translation& translation) {
  if (translation.countSql.empty()) {
    // Rows without a count statement are stepped through once.
    std::int64_t rows = 0;
    while (serverRows_.Step()) ++rows;
    engineRows_ = rows;
    return serverRows_.Restart();
  }
  ServerResult count = RunOnServer(connection, translation.countSql);
  if (!count || PQntuples(count.get()) != 1) return false;
  const char* text = PQgetvalue(count.get(), 0, 0);
  return std::from_chars(text, text + std::char_traits<char>::length(text), engineRows_).ec == std::errc();
}

// The server's values are read as text and converted here. A table column goes by its catalog
// type, an expression by the type number the server reports. Text that does not convert to an
// integer or a date is returned as it is.
DbValue DbCursor::ReadServerValue(size_t column) const {
  const Column& info = columns_[column];
  const int place = info.engineColumn;
  if (serverRows_.IsNull(place)) return std::monostate{};
  const std::string_view text = serverRows_.Text(place);
  ColumnType type = info.type;
  if (info.origin.empty()) {
    // An expression: the type the server gives its value.
    switch (serverRows_.ColumnType(place)) {
      case 16:  // boolean
        return text == "t";
      case 20:  // bigint, smallint, integer
      case 21:
      case 23:
        type = ColumnType::kInteger;
        break;
      // All three become a double, so a numeric with more significant digits than a double holds
      // is rounded.
      case 700:  // real, double precision, numeric
      case 701:
      case 1700:
        return std::strtod(std::string(text).c_str(), nullptr);
      default:
        break;
    }
  }
  if (type == ColumnType::kInteger || type == ColumnType::kBoolean) {
    std::int64_t number = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc()) {
      // Boolean columns of the catalog are read as numbers here, unlike a boolean expression,
      // which arrives as t or f. Anything but 0 is true.
      if (type == ColumnType::kBoolean) return number != 0;
      return number;
    }
    return text;
  }
  if (type == ColumnType::kDateTime) {
    if (std::optional<DateTime> value = ParseDateTimeText(text)) return *value;
  } else if (info.dateTimeExpression) {
    if (std::optional<DateTime> value = ParseCanonicalDateTime(text)) return *value;
  }
  return text;
}

// The engine counts the rows without reading them out where it can (a count
// over the query); otherwise the rows are stepped through once.
bool DbCursor::CountRows(sqlite3* db, const Translation& translation) {
  if (!translation.countSql.empty()) {
    // A count statement that does not prepare falls through to stepping; one that prepares but
    // yields no row fails the open.
    if (StatementHandle count = PrepareEngineSql(db, translation.countSql)) {
      if (sqlite3_step(count.get()) != SQLITE_ROW) return false;
      engineRows_ = sqlite3_column_int64(count.get(), 0);
      return true;
    }
  }
  std::int64_t rows = 0;
  int result;
  while ((result = sqlite3_step(rows_.get())) == SQLITE_ROW) ++rows;
  // Reset before the outcome is checked, so rows_ can be read from the start again. Only
  // SQLITE_DONE means that all rows were seen: after an error midway the count would be too small.
  sqlite3_reset(rows_.get());
  if (result != SQLITE_DONE) return false;
  engineRows_ = rows;
  return true;
}

bool DbCursor::IsOpen() const { return open_ && connection_.IsOpen(); }

// While held, the snapshot outlives Close, so several queries in a row read one state. Letting go
// with a result still open ends nothing yet; the Close of that result does.
void DbCursor::HoldSnapshot(bool hold) {
  holdSnapshot_ = hold;
  if (!hold && !open_) EndSnapshot();
}

void DbCursor::Close() {
  // The statement goes before the transaction ends: in SQLite a statement still being read keeps
  // its view of the file beyond the COMMIT.
  CloseResult();
  if (!holdSnapshot_) EndSnapshot();
}

void DbCursor::EndSnapshot() {
  // The server's branch has no checkpoint and no SnapshotEnds, since OpenOnServer never announces
  // its snapshots to the connection.
  if (inSnapshot_ && serverReader_) {
    if (!RunServerCommand(serverReader_.get(), "COMMIT")) RunServerCommand(serverReader_.get(), "ROLLBACK");
    inSnapshot_ = false;
    return;
  }
  if (inSnapshot_) {
    RunEngineSql(reader_.get(), "COMMIT");
    inSnapshot_ = false;
    // What the writer logged meanwhile goes into the file here, on the
    // reader's thread, and never in a logging call.
    sqlite3_wal_checkpoint_v2(reader_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Only after the checkpoint, so that until it is done the writer still sees an open snapshot
    // and leaves checkpoints alone.
    connection_.SnapshotEnds();
  }
  // What the table took goes back now, not when the next table opens.
  if (reader_) sqlite3_db_release_memory(reader_.get());
}

// Drops the result with everything tied to its columns and rows, including pending values that
// were not stored. The query text, the snapshot and the reading connections stay. The swaps free
// the vectors' storage, which clear() would keep.
void DbCursor::CloseResult() {
  rows_.reset();
  serverRows_.Close();
  onServer_ = false;
  open_ = false;
  table_.clear();
  std::vector<Column>().swap(columns_);
  lookUps_.fill({});
  engineRows_ = 0;
  place_ = Place::kEnd;
  engineIndex_ = -1;
  addedIndex_ = 0;
  changes_.Clear();
  editMode_ = EditMode::kNone;
  std::vector<std::optional<HeldValue>>().swap(pending_);
}

// With 10 engine rows, 2 of them deleted and 3 live added ones this gives 11. It also answers 0
// for a closed cursor or one opened without counting, so 0 does not prove that the result is
// empty. Larger counts stop at the greatest int.
int DbCursor::RecordCount() const {
  if (!IsOpen() || !counted_) return 0;
  const std::int64_t rows =
      engineRows_ - static_cast<std::int64_t>(changes_.deletedCount()) + static_cast<std::int64_t>(changes_.liveAddedCount());
  return rows > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(rows);
}

bool DbCursor::IsAtEnd() const { return !IsOpen() || place_ == Place::kEnd; }

// engineIndex_ is the zero-based number of the current engine row and includes rows that
// EngineRowShown hides. The end of the rows and an error both give false.
bool DbCursor::StepEngine() {
  if (onServer_ ? !serverRows_.Step() : sqlite3_step(rows_.get()) != SQLITE_ROW) return false;
  ++engineIndex_;
  return true;
}

// Leaves place_ alone, so a caller must advance or set place_ itself afterwards.
void DbCursor::RestartEngine() {
  if (onServer_) {
    serverRows_.Restart();
  } else {
    sqlite3_reset(rows_.get());
  }
  engineIndex_ = -1;
}

// A snapshot still contains rows deleted since through this cursor, and a query run again on the
// writer's handle can meet rows this cursor added. Those are shown from changes_, so showing them
// here too would list them twice. Without an identity nothing can have been edited, and every row
// is shown.
bool DbCursor::EngineRowShown() const {
  if (!firstColumn_ || changes_.empty()) return true;
  const RowIdentity row = EngineRowIdentity();
  return !changes_.IsDeleted(row) && !changes_.IsAdded(row);
}

// Goes to the first live added row at or after index, or to the end. With rows live, deleted,
// live, index 1 leads to 2.
void DbCursor::ToAddedRowFrom(size_t index) {
  const std::vector<CursorChanges::AddedRow>& added = changes_.added();
  while (index < added.size() && added[index].deleted) ++index;
  if (index < added.size()) {
    place_ = Place::kAddedRow;
    addedIndex_ = index;
  } else {
    place_ = Place::kEnd;
  }
}

// Added rows follow only when the engine's rows are used up, whatever order the query asks for.
void DbCursor::AdvanceEngine() {
  while (StepEngine()) {
    if (EngineRowShown()) {
      place_ = Place::kEngineRow;
      return;
    }
  }
  ToAddedRowFrom(0);
}

// There is no way back in the engine's rows: this runs the result from its start again.
bool DbCursor::MoveFirst() {
  if (!IsOpen()) return false;
  RestartEngine();
  AdvanceEngine();
  return place_ != Place::kEnd;
}

// True also when the step arrives at the end, so a reading loop has to test IsAtEnd and not this
// result. False means that the cursor was at the end already or is closed.
bool DbCursor::MoveNext() {
  if (IsAtEnd()) return false;
  if (place_ == Place::kEngineRow) {
    AdvanceEngine();
  } else {
    ToAddedRowFrom(addedIndex_ + 1);
  }
  return true;
}

bool DbCursor::MoveLast() {
  if (!IsOpen()) return false;
  const std::vector<CursorChanges::AddedRow>& added = changes_.added();
  for (size_t i = added.size(); i-- > 0;) {
    if (!added[i].deleted) {
      place_ = Place::kAddedRow;
      addedIndex_ = i;
      return true;
    }
  }
  // No row of our own: the last shown row of the engine's, found by reading
  // the result to its end and then again up to that row.
  RestartEngine();
  std::int64_t last = -1;
  while (StepEngine()) {
    if (EngineRowShown()) last = engineIndex_;
  }
  RestartEngine();
  // If rows 0 to 4 exist and 4 is deleted, last is 3 and this second pass stops there. The check
  // below catches a second pass that ends early.
  while (engineIndex_ < last && StepEngine()) {
  }
  if (last < 0 || engineIndex_ != last) {
    place_ = Place::kEnd;
    return false;
  }
  place_ = Place::kEngineRow;
  return true;
}

// Empty for a read-only result even when the cursor is on a row. A row just deleted still gives
// its identity; OnLiveRow is the test for that.
std::optional<RowIdentity> DbCursor::CurrentRow() const {
  if (!IsOpen() || table_.empty()) return std::nullopt;
  if (place_ == Place::kEngineRow) return EngineRowIdentity();
  if (place_ == Place::kAddedRow) return changes_.added()[addedIndex_].row;
  return std::nullopt;
}

// After Delete the cursor stays on the deleted row until it is moved. This check is what makes
// GetValue, StoreEditedRow and Delete refuse it meanwhile.
bool DbCursor::OnLiveRow() const {
  if (!IsOpen()) return false;
  if (place_ == Place::kEngineRow) {
    return !firstColumn_ || changes_.empty() || !changes_.IsDeleted(EngineRowIdentity());
  }
  if (place_ == Place::kAddedRow) return !changes_.added()[addedIndex_].deleted;
  return false;
}

// The slot comes from the address of the name's text: 0x1000 and 0x1008 give 512 and 513 before
// the modulo. Names that share a slot just replace each other. Although const, this writes
// lookUps_, so even reading one cursor from two threads needs a lock.
std::optional<size_t> DbCursor::ColumnIndex(std::string_view column) const {
  // A caller reading row after row asks for the same names again and again:
  // the last answers are kept, by the name's text.
  LookUp& remembered = lookUps_[(reinterpret_cast<std::uintptr_t>(column.data()) >> 3) % lookUps_.size()];
  // The address alone proves nothing, since other text may stand there by now, so the name is
  // compared as well. The comparison is exact: a name spelled in another case is searched for each
  // time.
  if (remembered.text == column.data() && remembered.index < columns_.size() &&
      columns_[remembered.index].name == column) {
    return remembered.index;
  }
  std::optional<size_t> found;
  // Callers mostly spell a name as the schema does: look for that first.
  for (size_t i = 0; i < columns_.size() && !found; ++i) {
    if (columns_[i].name == column) found = i;
  }
  for (size_t i = 0; i < columns_.size() && !found; ++i) {
    if (dvr::EqualsIgnoringCase(columns_[i].name, column)) found = i;
  }
  if (found) remembered = {column.data(), *found};
  return found;
}

DbValue DbCursor::ReadEngineValue(size_t column) const {
  if (onServer_) return ReadServerValue(column);
  // One look-up of the column, then the value's own accessors: the cursor
  // reads every value of every row it is asked for.
  sqlite3_value* value = sqlite3_column_value(rows_.get(), static_cast<int>(column) + firstColumn_);
  const Column& info = columns_[column];
  // SQLite keeps a type with each value, not only with the column, so the stored type decides
  // first and the column's type only refines it.
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER: {
      const std::int64_t number = sqlite3_value_int64(value);
      if (info.type == ColumnType::kBoolean) return number != 0;
      return number;
    }
    case SQLITE_FLOAT:
      return sqlite3_value_double(value);
    default: {
      // The text is asked for before its length: this call may convert the value, and the length
      // must be that of the converted text.
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
      const std::string_view text(bytes ? bytes : "", sqlite3_value_bytes(value));
      if (info.type == ColumnType::kDateTime) {
        if (std::optional<DateTime> value = ParseDateTimeText(text)) return *value;
      } else if (info.dateTimeExpression) {
        if (std::optional<DateTime> value = ParseCanonicalDateTime(text)) return *value;
      }
      return text;
    }
  }
}

// Empty means no answer (no live row or no such column), whereas a null in the database is a value
// of its own. Values set but not yet stored by Update are not seen here.
std::optional<DbValue> DbCursor::GetValue(std::string_view column) const {
  if (!OnLiveRow()) return std::nullopt;
  std::optional<size_t> index = ColumnIndex(column);
  if (!index) return std::nullopt;
  if (place_ == Place::kAddedRow) return View(changes_.added()[addedIndex_].values[*index]);
  // The engine's row still carries the value it had when the snapshot began, so an edit made
  // through this cursor takes precedence.
  if (firstColumn_ && !changes_.empty()) {
    if (const HeldValue* edited = changes_.Edited(EngineRowIdentity(), *index)) return View(*edited);
  }
  return ReadEngineValue(*index);
}

// Null reads as 0 and true as -1. Doubles, text, dates and numbers beyond 32 bits, such as
// 2147483648, give false and leave target untouched.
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

// Only real booleans and null (as false) are accepted; an integer from a column that is not
// boolean gives false.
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

// A pending edit is stored first; if that fails, it stays pending and no new row is begun. The new
// row reaches the database only with Update.
bool DbCursor::AddNew() {
  if (!IsOpen() || table_.empty()) return false;
  if (editMode_ != EditMode::kNone && !Update()) return false;
  pending_.assign(columns_.size(), std::nullopt);
  editMode_ = EditMode::kAdding;
  return true;
}

// Calling it again keeps the values set so far. Unlike AddNew it stores nothing first: values
// pending for a new row are dropped.
void DbCursor::Edit() {
  if (editMode_ == EditMode::kEditing) return;
  pending_.assign(columns_.size(), std::nullopt);
  editMode_ = EditMode::kEditing;
}

bool DbCursor::SetValue(std::string_view column, HeldValue value) {
  if (editMode_ == EditMode::kNone || !IsOpen() || table_.empty()) return false;
  std::optional<size_t> index = ColumnIndex(column);
  if (!index) return false;
  pending_[*index].emplace(std::move(value));
  return true;
}

bool DbCursor::SetInteger(std::string_view column, std::int32_t value) {
  return SetValue(column, static_cast<std::int64_t>(value));
}

// No value stores null; an empty text stores an empty text.
bool DbCursor::SetText(std::string_view column, std::optional<std::string_view> value) {
  if (!value) return SetValue(column, std::monostate{});
  return SetValue(column, std::string(*value));
}

bool DbCursor::SetDateTime(std::string_view column, const SYSTEMTIME& value) {
  std::optional<DateTime> converted = FromSystemTime(value);
  return converted && SetValue(column, *converted);
}

// With nothing pending this succeeds. After a failure the mode and the pending values remain, so
// the caller can try again or call CancelUpdate.
bool DbCursor::Update() {
  if (editMode_ == EditMode::kNone) return true;
  const bool stored = editMode_ == EditMode::kAdding ? StoreAddedRow() : StoreEditedRow();
  if (stored) CancelUpdate();
  return stored;
}

// Uses the table's own column names, not the names in the result, which may be aliases. The values
// may refer into pending_, so they must be used before anything is moved out of it.
std::vector<ColumnValue> DbCursor::PendingValues() const {
  std::vector<ColumnValue> values;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (pending_[i]) values.push_back({columns_[i].origin, View(*pending_[i])});
  }
  return values;
}

bool DbCursor::StoreAddedRow() {
  if (!IsOpen()) return false;
  const std::optional<RowIdentity> row = connection_.InsertRow(table_, PendingValues());
  if (!row) return false;
  CursorChanges::AddedRow added{*row, {}, false};
  added.values.reserve(columns_.size());
  // The row is not read back after the insert: columns that were not set get an empty value here,
  // even if the database filled in a default.
  for (std::optional<HeldValue>& value : pending_) added.values.push_back(value ? std::move(*value) : HeldValue{});
  addedIndex_ = changes_.Add(std::move(added));
  place_ = Place::kAddedRow;
  return true;
}

// The values go to the row the cursor is on now, so a move between Edit and Update changes the
// target. The database is written first and changes_ only after it succeeded, so the cursor never
// shows an edit that was refused.
bool DbCursor::StoreEditedRow() {
  if (!OnLiveRow()) return false;
  const std::optional<RowIdentity> row = CurrentRow();
  if (!row) return false;
  const std::vector<ColumnValue> values = PendingValues();
  if (values.empty()) return true;
  if (!connection_.UpdateRow(table_, *row, values)) return false;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!pending_[i]) continue;
    if (place_ == Place::kAddedRow) {
      changes_.added()[addedIndex_].values[i] = std::move(*pending_[i]);
    } else {
      // Kept by identity and not by position, so the edit is found again after the result has been
      // restarted.
      changes_.SetEdited(*row, i, columns_.size(), std::move(*pending_[i]));
    }
  }
  return true;
}

void DbCursor::CancelUpdate() {
  editMode_ = EditMode::kNone;
  pending_.assign(columns_.size(), std::nullopt);
}

bool DbCursor::Delete() {
  if (!OnLiveRow() || table_.empty()) return false;
  const std::optional<RowIdentity> row = CurrentRow();
  if (!row || !connection_.DeleteRow(table_, *row)) return false;
  // Values pending for the row are dropped with it; they would have no row left to go to.
  CancelUpdate();
  if (place_ == Place::kAddedRow) {
    // The entry is marked and keeps its place in the list, so addedIndex_ stays valid and MoveNext
    // goes on from it.
    changes_.MarkAddedDeleted(addedIndex_);
  } else {
    changes_.MarkDeleted(*row);
  }
  return true;
}

}  // namespace ledgerly
