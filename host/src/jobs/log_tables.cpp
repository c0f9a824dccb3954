// Reading log tables through the cursor exports.
#include "host/src/jobs/log_tables.h"

#include <algorithm>

#include "host/src/core/host_error.h"
#include "host/src/core/time_text.h"

namespace dvrview {

namespace {

// Reads a fixed set of log tables through the database cursor and turns their rows into text.
// LogTables describes the tables, and FindLogTable and DefaultLogTables hand out pointers into
// that list. For a table, ReadLogTable opens the statement that Query builds, then lets ReadValue
// convert one column after another before it moves the cursor on. Query and ReadValue must agree
// on LengthAlias, as the length selected under that name sizes the buffer for the text.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The alias of a text column's byte length in the query. The cursor copies
// a text whole into the caller's buffer, so each row's length is read first
// and the buffer made to fit it.
std::string LengthAlias(const LogColumn& column) { return std::string(column.name) + "_bytes"; }

// For an integer ID and a text IP in table LOG this gives SELECT ID, IP, LENGTH(CAST(IP AS BLOB))
// AS IP_bytes FROM LOG ORDER BY ID. The cast makes LENGTH count bytes instead of characters, which
// is what a buffer size needs.
std::string Query(const LogTable& table) {
  std::string query = "SELECT ";
  for (const LogColumn& column : table.columns) {
    query += std::string(column.name) + ", ";
    if (column.type == ColumnType::kText) {
      query += "LENGTH(CAST(" + std::string(column.name) + " AS BLOB)) AS " + LengthAlias(column) + ", ";
    }
  }
  // Drops the ", " left by the last column; this relies on the table having at least one column.
  query.resize(query.size() - 2);
  return query + " FROM " + table.name + " ORDER BY " + table.orderBy;
}

// A value that cannot be read becomes an empty string, not an error, so one bad cell does not cost
// the rest of the row.
std::string ReadValue(const LedgerlyApi& ledgerly, const LogColumn& column) {
  switch (column.type) {
    case ColumnType::kInteger: {
      int32_t value = 0;
      return ledgerly.DBGetIntItem(column.name, &value) == 1 ? std::to_string(value) : "";
    }
    case ColumnType::kBoolean: {
      uint8_t value = 0;
      return ledgerly.DBGetBoolItem(column.name, &value) == 1 ? (value != 0 ? "yes" : "no") : "";
    }
    case ColumnType::kDateTime: {
      SYSTEMTIME value{};
      return ledgerly.DBGetTimeItem(column.name, &value) == 1 ? TimeText(value) : "";
    }
    case ColumnType::kText: {
      int32_t bytes = 0;
      // A negative length must not get past here: converted to size_t it would ask for an enormous
      // buffer.
      if (ledgerly.DBGetIntItem(LengthAlias(column).c_str(), &bytes) != 1 || bytes < 0) return "";
      // One byte more than the text, for the terminating zero: 5 bytes of text get a buffer of 6,
      // cut back to 5 after the read.
      std::string value(static_cast<size_t>(bytes) + 1, '\0');
      if (ledgerly.DBGetStrItem(column.name, value.data()) != 1) return "";
      value.resize(static_cast<size_t>(bytes));
      // Only whether the text is empty leaves this function; the text itself is not returned.
      if (column.secret) return value.empty() ? "(empty)" : "(set)";
      return value;
    }
  }
  return "";
}

}  // namespace

const std::vector<LogTable>& LogTables() {
  using T = ColumnType;
  // Built on the first call and kept until the program ends, so pointers into it stay valid. The
  // order of the columns here is also the order of the select list, the header and the cells of
  // each row.
  static const std::vector<LogTable> tables = {
      {"LOG", {{"ID", T::kInteger}, {"LogTime", T::kDateTime}, {"Event", T::kText}, {"IP", T::kText}}, "ID"},
      {"RECORDLOG",
       {{"ID", T::kInteger}, {"StartTime", T::kDateTime}, {"EndTime", T::kDateTime}, {"RecEvent", T::kInteger},
        {"IP", T::kText}, {"FileURL", T::kText}, {"ErrorMark", T::kBoolean}},
       "ID"},
      {"downloadlog",
       {{"ID", T::kInteger}, {"LogTime", T::kDateTime}, {"IP", T::kText}, {"HostName", T::kText},
        {"StartTime", T::kDateTime}, {"FileUrl", T::kText}, {"Reserve", T::kInteger}, {"Error", T::kBoolean},
        {"ErrorFile", T::kText}},
       "ID"},
      {"MissObjlog",
       {{"ID", T::kInteger}, {"LogTime", T::kDateTime}, {"IP", T::kText}, {"FileUrl", T::kText}, {"Locate", T::kText}},
       "ID"},
      {"addressbook",
       {{"ID", T::kInteger}, {"IpAddress", T::kText}, {"Port", T::kInteger}, {"UserName", T::kText},
        {"Password", T::kText, true}},
       "ID"},
      {"recordtime",
       {{"id", T::kInteger}, {"IP", T::kText}, {"type", T::kInteger}, {"method", T::kInteger},
        {"starttime", T::kDateTime}, {"endtime", T::kDateTime}},
       "id"},
      {"playback", {{"devname", T::kText}, {"playpos", T::kDateTime}}, "devname"},
  };
  return tables;
}

const LogTable* FindLogTable(std::string_view name) {
  for (const LogTable& table : LogTables()) {
    if (SameName(name, table.name)) return &table;
  }
  return nullptr;
}

std::vector<const LogTable*> DefaultLogTables() {
  // These names must match entries of LogTables, because a nullptr from FindLogTable would be
  // passed on in the list.
  return {FindLogTable("LOG"), FindLogTable("RECORDLOG"), FindLogTable("downloadlog")};
}

LogRows ReadLogTable(const LedgerlyApi& ledgerly, const LogTable& table, int limit) {
  LogRows rows;
  for (const LogColumn& column : table.columns) rows.header.push_back(column.name);
  const int count = ledgerly.DBOpenTable(Query(table).c_str());
  // Only a negative count is a failure; a count of 0 gives a result with its header and no rows.
  if (count < 0) throw HostError(std::string("the log database cannot read table ") + table.name);
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> row;
    for (const LogColumn& column : table.columns) row.push_back(ReadValue(ledgerly, column));
    rows.rows.push_back(std::move(row));
    // If the cursor cannot move on, the rows read so far are kept and returned.
    if (ledgerly.DBMoveNext() != 1) break;
  }
  ledgerly.DBCloseTable();
  // The limit is applied after the whole table has been read. Rows come in orderBy order, so the
  // surplus is cut from the front: 10 rows with limit 3 lose the first 7. A limit of 0 or less
  // keeps them all.
  if (limit > 0 && rows.rows.size() > size_t(limit)) rows.rows.erase(rows.rows.begin(), rows.rows.end() - limit);
  return rows;
}

}  // namespace dvrview
