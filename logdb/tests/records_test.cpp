// DBAddRecord, DBExecuteSQL and DBAppendRecord: what each record kind stores,
// counters, the flush write, and text that could end a literal; in a file
// and on the server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dvr/ledgerly.h"
#include "logdb/tests/support/back_ends.h"
#include "logdb/tests/support/library_session.h"
#include "logdb/tests/support/time_helpers.h"

namespace ledgerly::testing {
namespace {

// Passes filled entries and SQL to the library, then compares the stored rows, the LogID counters
// and FlushBuffer through a raw connection. FlushText builds the text "1,2,...,128," that the
// library's flush write leaves in FlushBuffer; tests blank or mark that column first, so its
// content afterwards tells whether the write ran. Each test, or each case in a loop, starts its
// own LibrarySession, so IDs can be expected from 1 unless the test sets a counter. Many texts
// contain apostrophes, which would end an SQL literal if they were pasted in unescaped.
std::string FlushText() {
  std::string text;
  for (int i = 1; i <= 128; ++i) text += std::to_string(i) + ",";
  return text;
}

// Text longer than the field is cut to size - 1 characters and still ends in NUL, so a test that
// needs longer text has to copy it in another way.
void CopyText(char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }

class RecordsTest : public ::testing::TestWithParam<BackEnd> {};

TEST_P(RecordsTest, EventKindsLogTheLocalTimeOfTheCall) {
  const char* kEvents[] = {"Login", "Logout", "Relogin"};
  // The event kinds are consecutive and begin at 1, which is why kind - 1 below finds the expected
  // name.
  for (int kind = DVR_LOG_LOGIN; kind <= DVR_LOG_RELOGIN; ++kind) {
    LibrarySession session(GetParam());
    ASSERT_EQ(session.initialResult(), 1);
    // The column is blanked so that finding the flush text later proves that this call wrote it.
    session.Raw().Run("UPDATE FlushBuffer SET Buffer = ''");
    // The call is enclosed by two clock readings because its exact second is not known beforehand;
    // the stored text must lie between them, ends included.
    const std::string before = Stored(LocalNow());
    DBAddRecord(kind, "o'neil's dvr");
    const std::string after = Stored(LocalNow());
    RawDatabase raw = session.Raw();
    const Rows rows = raw.Rows("SELECT ID, LogTime, Event, IP FROM LOG");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_LE(before, rows[0][1]);
    EXPECT_LE(rows[0][1], after);
    EXPECT_EQ(rows[0][2], kEvents[kind - 1]);
    EXPECT_EQ(rows[0][3], "o'neil's dvr");
    EXPECT_EQ(raw.Value("SELECT EventLogID FROM LogID"), "2");
    EXPECT_EQ(raw.Value("SELECT Buffer FROM FlushBuffer"), FlushText());
  }
  // Numbers 1 to 9 give 9 digits, 10 to 99 give 180 and 100 to 128 give 87; with 128 commas that
  // makes 404 characters.
  EXPECT_EQ(FlushText().size(), 404u);
}

TEST_P(RecordsTest, RecordingKindsStoreTheirEventNumber) {
  LibrarySession session(GetParam());
  DvrRecordLogEntry entry{};
  entry.startTime = Time(2024, 9, 2, 7, 5, 9);
  CopyText(entry.address, sizeof entry.address, "cam'1");
  CopyText(entry.filePath, sizeof entry.filePath, "/rec/it's here.qiv");
  // One entry is logged under four kinds, so the rows may differ only in ID and RecEvent.
  for (int kind : {DVR_LOG_RECORDING_1, DVR_LOG_RECORDING_2, DVR_LOG_RECORDING_3, DVR_LOG_RECORDING_4}) {
    DBAddRecord(kind, &entry);
  }
  RawDatabase raw = session.Raw();
  EXPECT_EQ(raw.Rows("SELECT ID, StartTime, EndTime, RecEvent, IP, FileURL, ErrorMark FROM RECORDLOG ORDER BY ID"),
            (Rows{{"1", "2024-09-02 07:05:09", "NULL", "1", "cam'1", "/rec/it's here.qiv", "0"},
                  {"2", "2024-09-02 07:05:09", "NULL", "2", "cam'1", "/rec/it's here.qiv", "0"},
                  {"3", "2024-09-02 07:05:09", "NULL", "3", "cam'1", "/rec/it's here.qiv", "0"},
                  {"4", "2024-09-02 07:05:09", "NULL", "4", "cam'1", "/rec/it's here.qiv", "0"}}));
  // The four recording kinds share one counter, which therefore stands at 5, while the other
  // counters have not moved.
  EXPECT_EQ(raw.Rows("SELECT * FROM LogID"), (Rows{{"1", "5", "1", "1", "1"}}));
}

TEST_P(RecordsTest, AddressBookEntryIsALoginParameterBlock) {
  LibrarySession session(GetParam());
  DvrLoginParams entry{};
  // This is the largest 16-bit value; a port treated as signed would be stored as -1.
  entry.httpPort = 65535;
  CopyText(entry.address, sizeof entry.address, "dvr.example");
  CopyText(entry.userName, sizeof entry.userName, "o'brien");
  // The text already has a doubled apostrophe. Both must come back, so escaping may neither merge
  // them nor add to them.
  CopyText(entry.password, sizeof entry.password, "pa''ss");
  DBAddRecord(DVR_LOG_ADDRESS_BOOK, &entry);
  // An address field without its NUL is cut to 31 characters.
  std::memset(entry.address, 'x', sizeof entry.address);
  DBAddRecord(DVR_LOG_ADDRESS_BOOK, &entry);
  RawDatabase raw = session.Raw();
  EXPECT_EQ(raw.Rows("SELECT ID, IpAddress, Port, UserName, Password FROM addressbook ORDER BY ID"),
            (Rows{{"1", "dvr.example", "65535", "o'brien", "pa''ss"},
                  {"2", std::string(31, 'x'), "65535", "o'brien", "pa''ss"}}));
  EXPECT_EQ(raw.Value("SELECT AddressBookID FROM LogID"), "3");
}

TEST_P(RecordsTest, DownloadEntryStoresBothTimes) {
  LibrarySession session(GetParam());
  DvrDownloadLogEntry entry{};
  entry.logTime = Time(2024, 3, 5, 14, 3, 7);
  // The two times differ in each field, so storing one in place of the other would show.
  entry.startTime = Time(2023, 12, 31, 23, 59, 59);
  CopyText(entry.address, sizeof entry.address, "10.0.0.9'");
  CopyText(entry.hostName, sizeof entry.hostName, "shop's dvr");
  CopyText(entry.filePath, sizeof entry.filePath, "/dl/'a'.qiv");
  DBAddRecord(DVR_LOG_DOWNLOAD, &entry);
  // The last three columns come back as 0, 0 and NULL: a new download row starts that way without
  // the entry supplying them.
  EXPECT_EQ(session.Raw().Rows("SELECT * FROM downloadlog"),
            (Rows{{"1", "2024-03-05 14:03:07", "10.0.0.9'", "shop's dvr", "2023-12-31 23:59:59", "/dl/'a'.qiv", "0",
                   "0", "NULL"}}));
  EXPECT_EQ(session.Raw().Value("SELECT DownLoadLogID FROM LogID"), "2");
}

TEST_P(RecordsTest, MissingObjectEntryWritesItsLocateText) {
  LibrarySession session(GetParam());
  // The entry only points to this array, so it has to outlive the DBAddRecord call that reads it.
  // The four numbers of a locate are joined by commas and the locates by semicolons, with the sign
  // kept.
  const DvrLocateEntry locates[] = {{{1, 2, 3, 4}}, {{5, 6, 7, -8}}};
  DvrMissObjectEntry entry{};
  entry.logTime = Time(2024, 1, 2, 3, 4, 5);
  entry.locateCount = 2;
  entry.locates = locates;
  CopyText(entry.address, sizeof entry.address, "o'hare");
  CopyText(entry.filePath, sizeof entry.filePath, "/rec/it's.qiv");
  DBAddRecord(DVR_LOG_MISSING_OBJECT, &entry);
  entry.locateCount = 0;
  DBAddRecord(DVR_LOG_MISSING_OBJECT, &entry);
  // The count claims five locates while the pointer is null, so the count alone must not decide
  // whether the list is read.
  entry.locateCount = 5;
  entry.locates = nullptr;  // no list: no locate text, the row is still logged
  DBAddRecord(DVR_LOG_MISSING_OBJECT, &entry);
  EXPECT_EQ(session.Raw().Rows("SELECT * FROM MissObjlog ORDER BY ID"),
            (Rows{{"1", "2024-01-02 03:04:05", "o'hare", "/rec/it's.qiv", "1,2,3,4;5,6,7,-8"},
                  {"2", "2024-01-02 03:04:05", "o'hare", "/rec/it's.qiv", ""},
                  {"3", "2024-01-02 03:04:05", "o'hare", "/rec/it's.qiv", ""}}));
  EXPECT_EQ(session.Raw().Value("SELECT MissObjectID FROM LogID"), "4");
}

TEST_P(RecordsTest, MissingObjectNeedsSchemaVersion8) {
  LibrarySession session(7, GetParam());
  // Version 7 is tested with the table in place, so a row would appear if the library did not
  // check the version before writing.
  session.Restart("CREATE TABLE MissObjlog (ID INTEGER, LogTime DATETIME, IP TEXT, FileUrl TEXT, Locate TEXT)");
  DvrMissObjectEntry entry{};
  DBAddRecord(DVR_LOG_MISSING_OBJECT, &entry);
  DBDllClose();
  EXPECT_EQ(session.Raw().Value("SELECT count(*) FROM MissObjlog"), "0");
  // The refused record must not use up an ID either, so the counters stay at 1.
  EXPECT_EQ(session.Raw().Rows("SELECT * FROM LogID"), (Rows{{"1", "1", "1", "1", "1"}}));
}

TEST_P(RecordsTest, OnlyTheLowByteOfTheKindCounts) {
  LibrarySession session(GetParam());
  // A marker other than the flush text shows that the refused calls skip the flush write as well
  // as the row.
  session.Raw().Run("UPDATE FlushBuffer SET Buffer = 'untouched'");
  DBAddRecord(0, "a");
  DBAddRecord(11, "b");
  DBAddRecord(255, "c");
  // 256 is 0x100 with a low byte of 0, which is no kind, while 257 below is 0x101 with a low byte
  // of 1 and so counts as a login.
  DBAddRecord(256, "d");
  DBAddRecord(DVR_LOG_LOGIN, nullptr);
  EXPECT_EQ(session.Raw().Value("SELECT Buffer FROM FlushBuffer"), "untouched");  // nothing at all ran
  DBAddRecord(257, "e");                                                          // kind 1
  EXPECT_EQ(session.Raw().Rows("SELECT ID, Event, IP FROM LOG"), (Rows{{"1", "Login", "e"}}));
  EXPECT_EQ(session.Raw().Rows("SELECT * FROM LogID"), (Rows{{"2", "1", "1", "1", "1"}}));
}

TEST_P(RecordsTest, LongTextIsWrittenWhole) {
  LibrarySession session(GetParam());
  // A path far beyond the entry's field, in a larger block laid out the same way.
  const std::string longPath = "/rec/" + std::string(3000, 'p') + "'s.qiv";
  // The block reaches up to filePath and then has room for the whole path and its NUL. The vector
  // fills it with zeros, so the fields not set below are empty.
  std::vector<char> block(offsetof(DvrRecordLogEntry, filePath) + longPath.size() + 1);
  auto* entry = reinterpret_cast<DvrRecordLogEntry*>(block.data());
  entry->startTime = Time(2024, 1, 1);
  std::memcpy(entry->filePath, longPath.c_str(), longPath.size() + 1);
  // The library has to read the path up to its NUL and not stop at the declared size of the field,
  // or the comparison below fails.
  DBAddRecord(DVR_LOG_RECORDING_1, entry);

  // Each locate is 33 characters long, so a hundred of them with 99 semicolons make 3399, enough
  // to overrun a small fixed buffer.
  std::vector<DvrLocateEntry> locates(100, DvrLocateEntry{{-1000000, 2000000, -3000000, 4000000}});
  DvrMissObjectEntry missing{};
  missing.locateCount = static_cast<int32_t>(locates.size());
  missing.locates = locates.data();
  DBAddRecord(DVR_LOG_MISSING_OBJECT, &missing);

  EXPECT_EQ(session.Raw().Value("SELECT FileURL FROM RECORDLOG"), longPath);
  std::string expectedLocate = "-1000000,2000000,-3000000,4000000";
  for (int i = 1; i < 100; ++i) expectedLocate += ";-1000000,2000000,-3000000,4000000";
  EXPECT_EQ(session.Raw().Value("SELECT Locate FROM MissObjlog"), expectedLocate);
}

TEST_P(RecordsTest, FailedInsertStillUsesUpItsId) {
  LibrarySession session(GetParam());
  // Dropping LOG makes the insert fail while the counter and flush tables still work, which
  // separates the three writes.
  session.Restart("DROP TABLE LOG; UPDATE FlushBuffer SET Buffer = ''");
  DBAddRecord(DVR_LOG_LOGIN, "a");
  RawDatabase raw = session.Raw();
  // ID 1 was taken before the insert failed and is not given back, so the stored counter is 2.
  EXPECT_EQ(raw.Value("SELECT EventLogID FROM LogID"), "2");
  EXPECT_EQ(raw.Value("SELECT Buffer FROM FlushBuffer"), FlushText());
}

TEST_P(RecordsTest, AnExhaustedCounterRefusesRecordsUntilMaintenanceRenumbers) {
  struct Case {
    const char* counter;  // the LogID column
    const char* table;
    int kind;
  };
  for (const Case& c : {Case{"EventLogID", "LOG", DVR_LOG_LOGIN}, Case{"RecordLogID", "RECORDLOG", DVR_LOG_RECORDING_1}}) {
    LibrarySession session(GetParam());
    // 2147483646 is one below the largest 32-bit signed value, which leaves exactly two IDs to
    // hand out.
    ASSERT_EQ(session.Restart(std::string("UPDATE LogID SET ") + c.counter + " = 2147483646"), 1);
    // A recording whose file is there, so that the full maintenance run keeps its rows.
    DvrRecordLogEntry recording{};
    const std::string file = session.folder().Path("kept.qiv");
    WriteFile(file, std::string(2048, 'r'));
    CopyText(recording.filePath, sizeof recording.filePath, file);
    // The two branches have different pointer types, so one is cast to const void* to give the
    // expression a common type.
    const void* entry = c.kind == DVR_LOG_LOGIN ? static_cast<const void*>("a") : &recording;
    for (int i = 0; i < 3; ++i) DBAddRecord(c.kind, entry);
    const std::string ids = std::string("SELECT ID FROM ") + c.table + " ORDER BY ID";
    const std::string stored = std::string("SELECT ") + c.counter + " FROM LogID";
    // The last ID is handed out once; the third record is refused and nothing of it is written.
    EXPECT_EQ(session.Raw().Rows(ids), (Rows{{"2147483646"}, {"2147483647"}})) << c.table;
    // The stored counter is one past the 32-bit range and means that no ID is left. Wrapping round
    // or falling back to 1 would hand out IDs a second time.
    EXPECT_EQ(session.Raw().Value(stored), "2147483648") << c.table;  // no ID left

    // The condition survives a restart, and maintenance ends it.
    ASSERT_EQ(session.Restart(), 1);
    DBAddRecord(c.kind, entry);
    EXPECT_EQ(session.Raw().Rows(ids).size(), 2u) << c.table;
    // The run turns the two rows into 1 and 2 and moves the counter to 3, so the next record is
    // accepted again.
    DBRearrange(1);
    DBAddRecord(c.kind, entry);
    EXPECT_EQ(session.Raw().Rows(ids), (Rows{{"1"}, {"2"}, {"3"}})) << c.table;
  }
}

TEST_P(RecordsTest, ExecuteSqlRunsTheStatementAndTheFlushWhenAsked) {
  LibrarySession session(GetParam());
  session.Raw().Run("UPDATE FlushBuffer SET Buffer = ''");
  DBExecuteSQL("INSERT INTO LOG (ID, IP) VALUES (1, 'no flush')", 0);
  EXPECT_EQ(session.Raw().Value("SELECT Buffer FROM FlushBuffer"), "");
  // The date between # signs is no SQLite syntax. The library has to rewrite it as padded text,
  // here 2024-03-05 01:02:03, before the statement runs.
  DBExecuteSQL("INSERT INTO LOG (ID, LogTime) VALUES (2, #2024-3-5 1:2:3#)", 1);
  EXPECT_EQ(session.Raw().Value("SELECT Buffer FROM FlushBuffer"), FlushText());
  // The column is blanked again, since the flush text from the call before would otherwise hide a
  // missing flush after the syntax error.
  session.Raw().Run("UPDATE FlushBuffer SET Buffer = ''");
  DBExecuteSQL("INSERT INTO LOG (ID VALUES", 1);  // a syntax error still flushes
  EXPECT_EQ(session.Raw().Value("SELECT Buffer FROM FlushBuffer"), FlushText());
  DBExecuteSQL(nullptr, 1);
  EXPECT_EQ(session.Raw().Rows("SELECT ID, LogTime, IP FROM LOG ORDER BY ID"),
            (Rows{{"1", "NULL", "no flush"}, {"2", "2024-03-05 01:02:03", "NULL"}}));
}

TEST_P(RecordsTest, AppendRecordAddsToTheOpenTable) {
  LibrarySession session(GetParam());
  DvrRecordTimeEntry entry{};
  entry.id = 42;
  CopyText(entry.address, sizeof entry.address, "it's");
  // 255 has to come back as 255 and not as -1, which a signed byte would give.
  entry.type = 255;
  entry.method = 7;
  entry.start = Time(2024, 3, 5, 1, 2, 3);
  entry.end = Time(2024, 3, 5, 4, 5, 6);
  EXPECT_EQ(DBAppendRecord("recordtime", &entry), 0);  // no open table
  ASSERT_EQ(DBOpenTable("SELECT * FROM recordtime"), 0);
  // A name longer than that of the open table is refused. Below, the same name in other capitals,
  // the prefix "record" and an empty name are accepted.
  EXPECT_EQ(DBAppendRecord("recordtimes", &entry), 0);
  EXPECT_EQ(DBAppendRecord(nullptr, &entry), 0);
  EXPECT_EQ(DBAppendRecord("recordtime", nullptr), 0);
  EXPECT_EQ(DBAppendRecord("RecordTime", &entry), 1);
  // A new id for each accepted call ties each row to the name that was passed, so the final
  // listing shows that the refused calls added nothing.
  entry.id = 43;
  EXPECT_EQ(DBAppendRecord("record", &entry), 1);
  entry.id = 44;
  EXPECT_EQ(DBAppendRecord("", &entry), 1);
  int32_t id = 0;
  EXPECT_EQ(DBGetIntItem("id", &id), 1);  // the cursor stays open, on the added row
  EXPECT_EQ(id, 44);
  // The table is closed before the rows are read through the raw connection.
  DBCloseTable();
  EXPECT_EQ(session.Raw().Rows("SELECT * FROM recordtime ORDER BY id"),
            (Rows{{"42", "it's", "255", "7", "2024-03-05 01:02:03", "2024-03-05 04:05:06"},
                  {"43", "it's", "255", "7", "2024-03-05 01:02:03", "2024-03-05 04:05:06"},
                  {"44", "it's", "255", "7", "2024-03-05 01:02:03", "2024-03-05 04:05:06"}}));
}

TEST(RecordsWithoutLibraryTest, NothingHappensBeforeInitial) {
  DvrRecordTimeEntry entry{};
  // These two calls return nothing, so without a database they must simply come back;
  // DBAppendRecord reports its refusal as 0.
  DBAddRecord(DVR_LOG_LOGIN, "a");
  DBExecuteSQL("DELETE FROM LOG", 1);
  EXPECT_EQ(DBAppendRecord("recordtime", &entry), 0);
}

LEDGERLY_ON_BOTH_BACK_ENDS(RecordsTest);

}  // namespace
}  // namespace ledgerly::testing
