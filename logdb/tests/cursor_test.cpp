// The cursor exports: DBOpenTable, the getters, DBMoveNext, DBCloseTable,
// DBDeleteAllRecords and the transaction exports, in a file and on the server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dvr/ledgerly.h"
#include "logdb/tests/support/back_ends.h"
#include "logdb/tests/support/library_session.h"
#include "logdb/tests/support/time_helpers.h"

namespace ledgerly::testing {
namespace {

// Each case drives the exports as a host program would, once per back end given as the test
// parameter, and checks stored data through session_.Raw(), beside the library. SetUp stores three
// RECORDLOG rows that most expected counts depend on. A host has one current table: DBOpenTable
// replaces the previous one, the getters read its current row, and DBMoveNext steps on until it
// has passed the last row. The final test creates no session and so needs the library to be
// uninitialised when it runs.
class CursorTest : public ::testing::TestWithParam<BackEnd> {
 protected:
  void SetUp() override {
    // A failed assertion here makes gtest skip the test body, so no case runs on a library that
    // did not start.
    ASSERT_EQ(session_.initialResult(), 1);
    // Insertion order, ID order and IP order all differ, so a test can tell which one it got. ID
    // 70000 does not fit in 16 bits, and each row has a NULL in a different column. Changing a row
    // changes the expected counts below.
    session_.Raw().Run(
        "INSERT INTO RECORDLOG (ID, StartTime, RecEvent, IP, FileURL, ErrorMark) VALUES "
        "(70000, '2024-03-05 14:03:07', 1, 'b', NULL, 1), "
        "(2, '2023-12-31 23:59:59', NULL, 'a', '/r/a.qiv', 0), "
        "(3, NULL, 3, 'c', '/r/c.qiv', NULL)");
  }
  LibrarySession session_{GetParam()};
};

TEST_P(CursorTest, ReadsEveryRowInQueryOrder) {
  // IP order gives IDs 2, 70000, 3, which is neither the insertion order nor the ID order.
  ASSERT_EQ(DBOpenTable("SELECT * FROM recordlog ORDER BY IP"), 3);
  struct Expected {
    int32_t id;
    const char* ip;
  };
  for (const Expected& row : {Expected{2, "a"}, Expected{70000, "b"}, Expected{3, "c"}}) {
    int32_t id = 0;
    char ip[32] = {};
    EXPECT_EQ(DBGetIntItem("ID", &id), 1);
    EXPECT_EQ(DBGetStrItem("ip", ip), 1);  // names match in any case
    EXPECT_EQ(id, row.id);
    EXPECT_STREQ(ip, row.ip);
    // Returns 1 on the third row too, because that call moves from the last row to the position
    // after it. Only the next call returns 0.
    EXPECT_EQ(DBMoveNext(), 1);
  }
  EXPECT_EQ(DBMoveNext(), 0);
  // The odd start value shows that a failed getter does not write to its target.
  int32_t id = -7;
  EXPECT_EQ(DBGetIntItem("ID", &id), 0);
  EXPECT_EQ(id, -7);
  DBCloseTable();
  EXPECT_EQ(DBMoveNext(), 0);
  EXPECT_EQ(DBGetIntItem("ID", &id), 0);
}

TEST_P(CursorTest, GettersReadOnlyTheirOwnType) {
  ASSERT_EQ(DBOpenTable("SELECT * FROM recordlog WHERE ID = 70000"), 1);
  SYSTEMTIME time{};
  EXPECT_EQ(DBGetTimeItem("StartTime", &time), 1);
  EXPECT_EQ(Stored(time), "2024-03-05 14:03:07");
  // 5 March 2024 was a Tuesday, and SYSTEMTIME counts days from Sunday as 0. The stored text holds
  // no weekday, so it has to be worked out from the date.
  EXPECT_EQ(time.wDayOfWeek, 2);
  EXPECT_EQ(time.wMilliseconds, 0);
  uint8_t flag = 9;
  EXPECT_EQ(DBGetBoolItem("ErrorMark", &flag), 1);
  EXPECT_EQ(flag, 1);
  int32_t number = 0;
  EXPECT_EQ(DBGetIntItem("ErrorMark", &number), 1);
  // The same stored 1 reads as 1 through the boolean getter but as -1 through the integer getter.
  // Hosts may compare with either value.
  EXPECT_EQ(number, -1);

  // Wrong types and missing columns leave the target as it was.
  char text[32] = "untouched";
  SYSTEMTIME untouchedTime = Time(1999, 1, 1);
  flag = 9;
  number = 5;
  EXPECT_EQ(DBGetStrItem("ID", text), 0);
  EXPECT_EQ(DBGetStrItem("StartTime", text), 0);
  EXPECT_EQ(DBGetTimeItem("IP", &untouchedTime), 0);
  EXPECT_EQ(DBGetBoolItem("IP", &flag), 0);
  EXPECT_EQ(DBGetIntItem("IP", &number), 0);
  EXPECT_EQ(DBGetIntItem("NoSuchColumn", &number), 0);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(Stored(untouchedTime), "1999-01-01 00:00:00");
  EXPECT_EQ(flag, 9);
  EXPECT_EQ(number, 5);

  // Null: integers and booleans read 0, text and date-times fail.
  EXPECT_EQ(DBGetStrItem("FileURL", text), 0);
  EXPECT_STREQ(text, "untouched");
  // Opening again without DBCloseTable replaces the table. Row 3 has NULL in both ErrorMark and
  // StartTime. flag still holds 9 and number 5 here, so the zeros read next were really written.
  EXPECT_EQ(DBOpenTable("SELECT * FROM recordlog WHERE ID = 3"), 1);
  EXPECT_EQ(DBGetBoolItem("ErrorMark", &flag), 1);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(DBGetIntItem("ErrorMark", &number), 1);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(DBGetTimeItem("StartTime", &untouchedTime), 0);

  // Null pointers fail.
  EXPECT_EQ(DBGetIntItem(nullptr, &number), 0);
  EXPECT_EQ(DBGetIntItem("ID", nullptr), 0);
  EXPECT_EQ(DBGetStrItem("IP", nullptr), 0);
  EXPECT_EQ(DBGetBoolItem("ErrorMark", nullptr), 0);
  EXPECT_EQ(DBGetTimeItem(nullptr, &time), 0);
}

TEST_P(CursorTest, OpenFailuresAndEmptyResults) {
  // A valid query without rows returns 0, which a host can tell from the -1 of a query that
  // failed.
  EXPECT_EQ(DBOpenTable("SELECT * FROM recordlog WHERE ID > 1000000"), 0);
  int32_t number = 5;
  EXPECT_EQ(DBGetIntItem("ID", &number), 0);
  EXPECT_EQ(DBMoveNext(), 0);
  for (const char* bad : {"SELECT * FROM", "SELECT * FROM nosuchtable", "SELECT NoSuchColumn FROM LOG",
                          "SELECT 'unclosed FROM LOG", "SELECT * FROM LOG; DELETE FROM RECORDLOG", "DELETE FROM LOG"}) {
    EXPECT_EQ(DBOpenTable(bad), -1) << bad;
  }
  EXPECT_EQ(DBOpenTable(nullptr), -1);
  // Still three rows, so the DELETE behind the semicolon was not run either.
  EXPECT_EQ(session_.Raw().Value("SELECT count(*) FROM RECORDLOG"), "3");
}

TEST_P(CursorTest, CountsWhatEveryKindOfQueryReturns) {
  struct Case {
    const char* query;
    int rows;
    bool fileOnly = false;  // a statement of the file's engine
  };
  // The counts follow from the three seeded rows: OFFSET 2 leaves one of them despite LIMIT 5, the
  // UNION adds 'z' to a, b and c for four, and ID > 2 keeps 3 and 70000.
  const Case cases[] = {
      {"SELECT * FROM recordlog ORDER BY IP DESC LIMIT 2", 2},
      {"SELECT * FROM recordlog ORDER BY ID LIMIT 5 OFFSET 2", 1},
      {"SELECT IP FROM recordlog UNION SELECT 'z' ORDER BY 1", 4},
      {"WITH x AS (SELECT ID FROM recordlog) SELECT * FROM x WHERE ID > 2", 2},
      {"VALUES (1), (2)", 2},
      {"PRAGMA table_info(LOG)", 4, true},  // not a query to count over: its rows are counted one by one
      {"SELECT * FROM recordlog;", 3},
  };
  for (const Case& c : cases) {
    if (c.fileOnly && GetParam() == BackEnd::kServer) continue;
    EXPECT_EQ(DBOpenTable(c.query), c.rows) << c.query;
    int moves = 0;
    while (DBMoveNext() == 1) ++moves;
    EXPECT_EQ(moves, c.rows) << c.query;  // the rows read are as many as counted
  }
  char ip[8] = {};
  ASSERT_EQ(DBOpenTable("SELECT IP FROM recordlog ORDER BY IP DESC"), 3);
  EXPECT_EQ(DBGetStrItem("IP", ip), 1);  // positioned on the first row of the query's order
  EXPECT_STREQ(ip, "c");
}

TEST_P(CursorTest, QueriesUseTheDialect) {
  // Only row 2 passes: 70000 has ErrorMark set, and the NULL StartTime of row 3 fails the
  // comparison.
  ASSERT_EQ(DBOpenTable("select * from RecordLog where StartTime >= #2023-12-31# and ErrorMark = false "
                        "order by StartTime"),
            1);
  int32_t id = 0;
  EXPECT_EQ(DBGetIntItem("ID", &id), 1);
  EXPECT_EQ(id, 2);
  // The limit, written without leading zeros, is one second after the start of row 70000. Rows
  // 70000 and 2 match, and the descending order puts 70000 first.
  ASSERT_EQ(DBOpenTable("SELECT ID FROM RECORDLOG WHERE StartTime < '2024-3-5 14:3:8' ORDER BY StartTime DESC"), 2);
  EXPECT_EQ(DBGetIntItem("ID", &id), 1);
  EXPECT_EQ(id, 70000);
}

TEST_P(CursorTest, ExpressionsOverDateTimeColumnsReadAsDateTimes) {
  // Both columns hold text shaped like a date-time, but only LogTime is a date-time column, so the
  // column of origin must decide the type.
  session_.Raw().Run("INSERT INTO LOG (ID, LogTime, IP) VALUES (1, '2024-01-02 03:04:05', '2024-06-07 08:09:10')");
  struct Case {
    const char* query;
    const char* column;
    const char* expected;  // the date-time, or null when the value is not one
  };
  // EndTime is never seeded, so coalesce falls through to StartTime. In the grouped query the
  // first row is IP 'a', which is row 2.
  const Case cases[] = {
      {"SELECT MAX(StartTime) AS LastStart FROM RECORDLOG", "LastStart", "2024-03-05 14:03:07"},
      {"SELECT min(r.StartTime) FirstStart, count(*) AS n FROM RECORDLOG r", "FirstStart", "2023-12-31 23:59:59"},
      {"SELECT IP, MAX(StartTime) AS LastStart FROM RECORDLOG GROUP BY IP ORDER BY IP", "LastStart",
       "2023-12-31 23:59:59"},
      {"SELECT *, coalesce(EndTime, StartTime) AS Known FROM RECORDLOG WHERE ID = 2", "Known", "2023-12-31 23:59:59"},
      {"SELECT (SELECT max(LogTime) FROM LOG) AS Latest", "Latest", "2024-01-02 03:04:05"},
      // Text that looks like a date-time stays text unless it comes from a date-time column.
      {"SELECT max(IP) AS Highest FROM LOG", "Highest", nullptr},
      {"SELECT max(StartTime) || '' AS Joined, max(IP) AS Other FROM RECORDLOG", "Other", nullptr},
      {"SELECT count(StartTime) AS n FROM RECORDLOG", "n", nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_GE(DBOpenTable(c.query), 1) << c.query;
    // A recognisable start value, expected back unchanged when the getter refuses the column.
    SYSTEMTIME time = Time(1999, 1, 1);
    EXPECT_EQ(DBGetTimeItem(c.column, &time), c.expected ? 1 : 0) << c.query;
    EXPECT_EQ(Stored(time), c.expected ? c.expected : "1999-01-01 00:00:00") << c.query;
  }
  char text[64] = {};
  ASSERT_EQ(DBOpenTable("SELECT max(IP) AS Highest FROM LOG"), 1);
  EXPECT_EQ(DBGetStrItem("Highest", text), 1);
  EXPECT_STREQ(text, "2024-06-07 08:09:10");
}

TEST_P(CursorTest, DateTimesThatNameNoMomentAreNotDateTimes) {
  // IDs 5 and 6 are the valid ones: 2024 is divisible by 4, and 2000 by 400. 1900 is divisible by
  // 100 but not by 400, so it had no 29 February.
  session_.Raw().Run(
      "INSERT INTO LOG (ID, LogTime) VALUES (1, '2024-02-30 10:00:00'), (2, '2023-02-29 10:00:00'), "
      "(3, '2024-04-31 00:00:00'), (4, '2024-01-01 25:00:00'), (5, '2024-02-29 10:00:00'), (6, '2000-02-29 00:00:00'),"
      "(7, '1900-02-29 00:00:00')");
  ASSERT_EQ(DBOpenTable("SELECT ID, LogTime FROM LOG ORDER BY ID"), 7);
  std::string dateTimes;
  for (int i = 0; i < 7; ++i) {
    int32_t id = 0;
    SYSTEMTIME time{};
    DBGetIntItem("ID", &id);
    if (DBGetTimeItem("LogTime", &time) == 1) dateTimes += std::to_string(id) + " ";
    DBMoveNext();
  }
  EXPECT_EQ(dateTimes, "5 6 ");  // only the leap days of leap years

  // In statements: a literal of no moment is an error, quoted text stays text.
  DBExecuteSQL("INSERT INTO LOG (ID, LogTime) VALUES (8, #2024-2-30 1:2:3#)", 0);
  DBExecuteSQL("INSERT INTO LOG (ID, LogTime) VALUES (9, '2024-2-30 1:2:3')", 0);
  DBExecuteSQL("INSERT INTO LOG (ID, LogTime) VALUES (10, #2024-2-29 1:2:3#)", 0);
  // Row 8 is absent because its statement failed. Row 9 keeps its text exactly as quoted, while
  // the valid literal of row 10 is stored padded with zeros.
  EXPECT_EQ(session_.Raw().Rows("SELECT ID, LogTime FROM LOG WHERE ID > 7 ORDER BY ID"),
            (Rows{{"9", "2024-2-30 1:2:3"}, {"10", "2024-02-29 01:02:03"}}));
  EXPECT_EQ(DBOpenTable("SELECT * FROM LOG WHERE LogTime < #2023-2-29#"), -1);
}

TEST_P(CursorTest, MaintenanceExportsCloseTheCallersTable) {
  ASSERT_EQ(DBOpenTable("SELECT * FROM recordlog"), 3);
  SYSTEMTIME position{};
  // Called only for its side effect on the open table; the position it returns is not checked.
  DBGetPlayPos("DVR1", &position);
  int32_t id = 0;
  EXPECT_EQ(DBGetIntItem("ID", &id), 0);
}

TEST_P(CursorTest, DeleteAllRecordsRunsOnlyForAPlainName) {
  // A result of 1 does not mean that rows were deleted: refused and unknown names return it too.
  // Here 0 comes back only for a null name or a closed library.
  EXPECT_EQ(DBDeleteAllRecords("LOG; DELETE FROM RECORDLOG"), 1);
  EXPECT_EQ(DBDeleteAllRecords("RECORDLOG WHERE ID = 2"), 1);
  EXPECT_EQ(DBDeleteAllRecords("nosuchtable"), 1);
  EXPECT_EQ(DBDeleteAllRecords(nullptr), 0);
  EXPECT_EQ(session_.Raw().Value("SELECT count(*) FROM RECORDLOG"), "3");
  EXPECT_EQ(DBDeleteAllRecords("recordlog"), 1);
  EXPECT_EQ(session_.Raw().Value("SELECT count(*) FROM RECORDLOG"), "0");
  DBDllClose();
  EXPECT_EQ(DBDeleteAllRecords("LOG"), 0);
}

TEST_P(CursorTest, RecordsInsideAHostTransactionReachTheFileAtCommit) {
  DBBeginTransaction();
  DBAddRecord(DVR_LOG_LOGIN, "10.0.0.1");
  DBAddRecord(DVR_LOG_LOGOUT, "10.0.0.1");
  EXPECT_EQ(DBOpenTable("SELECT * FROM LOG"), 2);  // visible to the library itself
  // Raw() looks from outside the library's transaction, so it sees neither record before the
  // commit.
  EXPECT_EQ(session_.Raw().Value("SELECT count(*) FROM LOG"), "0");
  DBCommitTransaction();
  EXPECT_EQ(session_.Raw().Value("SELECT count(*) FROM LOG"), "2");
  // The counter holds the next free ID: the two records took 1 and 2. It is read after the commit,
  // together with the rows it belongs to.
  EXPECT_EQ(session_.Raw().Value("SELECT EventLogID FROM LogID"), "3");
}

LEDGERLY_ON_BOTH_BACK_ENDS(CursorTest);

TEST(CursorWithoutLibraryTest, EveryExportFails) {
  char text[8] = "x";
  int32_t number = 1;
  uint8_t flag = 1;
  SYSTEMTIME time{};
  // Without a library the open reports -1, like a bad query, while the getters and DBMoveNext
  // report 0.
  EXPECT_EQ(DBOpenTable("SELECT * FROM LOG"), -1);
  EXPECT_EQ(DBGetStrItem("IP", text), 0);
  EXPECT_EQ(DBGetIntItem("ID", &number), 0);
  EXPECT_EQ(DBGetBoolItem("ErrorMark", &flag), 0);
  EXPECT_EQ(DBGetTimeItem("LogTime", &time), 0);
  EXPECT_EQ(DBMoveNext(), 0);
  EXPECT_EQ(DBDeleteAllRecords("LOG"), 0);
  // These three return nothing, so the check is that calling them without a library does no harm
  // to the process.
  DBCloseTable();
  DBBeginTransaction();
  DBCommitTransaction();
}

}  // namespace
}  // namespace ledgerly::testing
