// The cursor exports: DBOpenTable, the getters, DBMoveNext, DBCloseTable,
// DBDeleteAllRecords and the transaction exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dvr/ledgerly.h"
#include "logdb/tests/support/library_session.h"
#include "logdb/tests/support/time_helpers.h"

namespace ledgerly::testing {
namespace {

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session_.initialResult(), 1);
    session_.Raw().Run(
        "INSERT INTO RECORDLOG (ID, StartTime, RecEvent, IP, FileURL, ErrorMark) VALUES "
        "(70000, '2024-03-05 14:03:07', 1, 'b', NULL, 1), "
        "(2, '2023-12-31 23:59:59', NULL, 'a', '/r/a.qiv', 0), "
        "(3, NULL, 3, 'c', '/r/c.qiv', NULL)");
  }
  LibrarySession session_;
};

TEST_F(CursorTest, ReadsEveryRowInQueryOrder) {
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
    EXPECT_EQ(DBMoveNext(), 1);
  }
  EXPECT_EQ(DBMoveNext(), 0);
  int32_t id = -7;
  EXPECT_EQ(DBGetIntItem("ID", &id), 0);
  EXPECT_EQ(id, -7);
  DBCloseTable();
  EXPECT_EQ(DBMoveNext(), 0);
  EXPECT_EQ(DBGetIntItem("ID", &id), 0);
}

TEST_F(CursorTest, GettersReadOnlyTheirOwnType) {
  ASSERT_EQ(DBOpenTable("SELECT * FROM recordlog WHERE ID = 70000"), 1);
  SYSTEMTIME time{};
  EXPECT_EQ(DBGetTimeItem("StartTime", &time), 1);
  EXPECT_EQ(Stored(time), "2024-03-05 14:03:07");
  EXPECT_EQ(time.wDayOfWeek, 2);
  EXPECT_EQ(time.wMilliseconds, 0);
  uint8_t flag = 9;
  EXPECT_EQ(DBGetBoolItem("ErrorMark", &flag), 1);
  EXPECT_EQ(flag, 1);
  int32_t number = 0;
  EXPECT_EQ(DBGetIntItem("ErrorMark", &number), 1);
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

TEST_F(CursorTest, OpenFailuresAndEmptyResults) {
  EXPECT_EQ(DBOpenTable("SELECT * FROM recordlog WHERE ID > 1000000"), 0);
  int32_t number = 5;
  EXPECT_EQ(DBGetIntItem("ID", &number), 0);
  EXPECT_EQ(DBMoveNext(), 0);
  for (const char* bad : {"SELECT * FROM", "SELECT * FROM nosuchtable", "SELECT NoSuchColumn FROM LOG",
                          "SELECT 'unclosed FROM LOG", "SELECT * FROM LOG; DELETE FROM RECORDLOG", "DELETE FROM LOG"}) {
    EXPECT_EQ(DBOpenTable(bad), -1) << bad;
  }
  EXPECT_EQ(DBOpenTable(nullptr), -1);
  EXPECT_EQ(session_.Raw().Value("SELECT count(*) FROM RECORDLOG"), "3");
}

TEST_F(CursorTest, QueriesUseTheDialect) {
  ASSERT_EQ(DBOpenTable("select * from RecordLog where StartTime >= #2023-12-31# and ErrorMark = false "
                        "order by StartTime"),
            1);
  int32_t id = 0;
  EXPECT_EQ(DBGetIntItem("ID", &id), 1);
  EXPECT_EQ(id, 2);
  ASSERT_EQ(DBOpenTable("SELECT ID FROM RECORDLOG WHERE StartTime < '2024-3-5 14:3:8' ORDER BY StartTime DESC"), 2);
  EXPECT_EQ(DBGetIntItem("ID", &id), 1);
  EXPECT_EQ(id, 70000);
}

TEST_F(CursorTest, MaintenanceExportsCloseTheCallersTable) {
  ASSERT_EQ(DBOpenTable("SELECT * FROM recordlog"), 3);
  SYSTEMTIME position{};
  DBGetPlayPos("DVR1", &position);
  int32_t id = 0;
  EXPECT_EQ(DBGetIntItem("ID", &id), 0);
}

TEST_F(CursorTest, DeleteAllRecordsRunsOnlyForAPlainName) {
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

TEST_F(CursorTest, RecordsInsideAHostTransactionReachTheFileAtCommit) {
  DBBeginTransaction();
  DBAddRecord(DVR_LOG_LOGIN, "10.0.0.1");
  DBAddRecord(DVR_LOG_LOGOUT, "10.0.0.1");
  EXPECT_EQ(DBOpenTable("SELECT * FROM LOG"), 2);  // visible to the library itself
  EXPECT_EQ(session_.Raw().Value("SELECT count(*) FROM LOG"), "0");
  DBCommitTransaction();
  EXPECT_EQ(session_.Raw().Value("SELECT count(*) FROM LOG"), "2");
  EXPECT_EQ(session_.Raw().Value("SELECT EventLogID FROM LogID"), "3");
}

TEST(CursorWithoutLibraryTest, EveryExportFails) {
  char text[8] = "x";
  int32_t number = 1;
  uint8_t flag = 1;
  SYSTEMTIME time{};
  EXPECT_EQ(DBOpenTable("SELECT * FROM LOG"), -1);
  EXPECT_EQ(DBGetStrItem("IP", text), 0);
  EXPECT_EQ(DBGetIntItem("ID", &number), 0);
  EXPECT_EQ(DBGetBoolItem("ErrorMark", &flag), 0);
  EXPECT_EQ(DBGetTimeItem("LogTime", &time), 0);
  EXPECT_EQ(DBMoveNext(), 0);
  EXPECT_EQ(DBDeleteAllRecords("LOG"), 0);
  DBCloseTable();
  DBBeginTransaction();
  DBCommitTransaction();
}

}  // namespace
}  // namespace ledgerly::testing
