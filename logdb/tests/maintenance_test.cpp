// DBRearrange, DBGetArrangeTime, DBSetPlayPos and DBGetPlayPos, in a file and
// on the server (where maintenance checks no recordings' files).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/ledgerly.h"
#include "logdb/library/maintenance_batch.h"
#include "logdb/tests/support/back_ends.h"
#include "logdb/tests/support/library_session.h"
#include "logdb/tests/support/time_helpers.h"

namespace ledgerly::testing {
namespace {

// Prepares a database, runs a maintenance or play-position call on it and compares the tables
// through a raw connection. Prepare restarts the session around the given SQL, so the library
// starts with the rows and counters a test needs, and Query then reads what the call has left.
// MaintenanceTest repeats its tests for each back end it is given, while FileMaintenanceTest stays
// on a local file, where a full run also compares recordings with their files. In DBRearrange, 0
// asks for a partial run and 1 for a full one, and a successful run returns the same number.
class MaintenanceFixture : public ::testing::Test {
 protected:
  explicit MaintenanceFixture(BackEnd backEnd) : session_(backEnd) {}
  void SetUp() override { ASSERT_EQ(session_.initialResult(), 1); }
  void Prepare(const std::string& sql) { ASSERT_EQ(session_.Restart(sql), 1); }
  Rows Query(const std::string& sql) { return session_.Raw().Rows(sql); }
  std::string File(const std::string& name) { return session_.folder().Path(name); }

  LibrarySession session_;
};

class MaintenanceTest : public MaintenanceFixture, public ::testing::WithParamInterface<BackEnd> {
 protected:
  // googletest sets the parameter before it builds the fixture, so it can already be passed to the
  // base class here.
  MaintenanceTest() : MaintenanceFixture(GetParam()) {}
};

// The check of recordings against their files, which only a viewer's own file gets.
class FileMaintenanceTest : public MaintenanceFixture {
 protected:
  FileMaintenanceTest() : MaintenanceFixture(BackEnd::kFile) {}
};

TEST_P(MaintenanceTest, TrimsTheEventLogToItsNewest1000Rows) {
  // The two sizes lie on either side of the limit: 1000 rows lose nothing, while of 1001 rows ID 1
  // goes and IDs 2 to 1001 become 1 to 1000.
  for (int rows : {1000, 1001}) {
    Prepare("DELETE FROM LOG; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(rows) + ") INSERT INTO LOG (ID, IP) SELECT i, 'row ' || i FROM n");
    EXPECT_EQ(DBRearrange(0), 0);
    EXPECT_EQ(Query("SELECT count(*), min(ID), max(ID) FROM LOG"), (Rows{{"1000", "1", "1000"}})) << rows;
    // The oldest row is the one that went; the others moved down by one.
    EXPECT_EQ(Query("SELECT IP FROM LOG WHERE ID = 1"), (Rows{{rows == 1000 ? "row 1" : "row 2"}})) << rows;
    // The counter in memory has to follow the renumbering at once, without a restart; otherwise
    // 1001 rows would give this record ID 1002.
    DBAddRecord(DVR_LOG_LOGIN, "next");
    EXPECT_EQ(Query("SELECT ID FROM LOG WHERE IP = 'next'"), (Rows{{"1001"}})) << rows;
  }
}

TEST_P(MaintenanceTest, PartialRunRenumbersOnlyTheEventLogAndAddressBook) {
  WriteFile(File("a.qiv"), std::string(2048, 'a'));
  // Each table starts with gaps in its IDs, so a table that was renumbered differs from one left
  // alone. The recording under /gone.qiv shows that a partial run does not drop rows whose file is
  // missing.
  Prepare(
      "INSERT INTO LOG (ID) VALUES (5), (9), (12);"
      "INSERT INTO addressbook (ID, IpAddress) VALUES (3, 'x');"
      "INSERT INTO RECORDLOG (ID, FileURL) VALUES (5, '" +
      File("a.qiv") +
      "'), (7, '/gone.qiv');"
      "INSERT INTO downloadlog (ID) VALUES (4); INSERT INTO MissObjlog (ID) VALUES (6);"
      "UPDATE LogID SET RecordLogID = 50");
  EXPECT_EQ(DBRearrange(0), 0);
  EXPECT_EQ(Query("SELECT ID FROM LOG ORDER BY ID"), (Rows{{"1"}, {"2"}, {"3"}}));
  EXPECT_EQ(Query("SELECT ID FROM addressbook"), (Rows{{"1"}}));
  EXPECT_EQ(Query("SELECT ID FROM RECORDLOG ORDER BY ID"), (Rows{{"5"}, {"7"}}));
  EXPECT_EQ(Query("SELECT (SELECT ID FROM downloadlog), (SELECT ID FROM MissObjlog), LastArrangeTime FROM ArrangeTime"),
            (Rows{{"4", "6", "NULL"}}));
  DBDllClose();
  // The counters follow the renumbered tables; the others keep theirs.
  EXPECT_EQ(Query("SELECT * FROM LogID"), (Rows{{"4", "50", "1", "2", "1"}}));
}

TEST_P(MaintenanceTest, FullRunRenumbersEveryLogAndStoresItsTime) {
  WriteFile(File("a.qiv"), std::string(2048, 'a'));
  // The recording needs a file that exists and is large enough, or the full run on a local file
  // would remove the row before it can be seen renumbered.
  Prepare("INSERT INTO RECORDLOG (ID, StartTime, FileURL) VALUES (8, '2024-01-01 00:00:00', '" + File("a.qiv") +
          "');"
          "INSERT INTO downloadlog (ID) VALUES (4), (10); INSERT INTO MissObjlog (ID) VALUES (6);"
          "UPDATE LogID SET EventLogID = 77");
  const std::string before = Stored(LocalNow());
  EXPECT_EQ(DBRearrange(1), 1);
  const std::string after = Stored(LocalNow());
  EXPECT_EQ(Query("SELECT ID FROM RECORDLOG"), (Rows{{"1"}}));
  EXPECT_EQ(Query("SELECT ID FROM downloadlog ORDER BY ID"), (Rows{{"1"}, {"2"}}));
  EXPECT_EQ(Query("SELECT ID FROM MissObjlog"), (Rows{{"1"}}));
  const std::string stored = Query("SELECT LastArrangeTime FROM ArrangeTime")[0][0];
  // Stored times have fixed-width fields from year down to second, so comparing them as text puts
  // them in time order.
  EXPECT_LE(before, stored);
  EXPECT_LE(stored, after);
  SYSTEMTIME arranged{};
  EXPECT_EQ(DBGetArrangeTime(&arranged), 1);
  EXPECT_EQ(Stored(arranged), stored);
  DBDllClose();
  // The 77 set above gives way to 1, so a full run derives a counter from its table even when the
  // table is empty.
  EXPECT_EQ(Query("SELECT * FROM LogID"), (Rows{{"1", "2", "3", "1", "2"}}));  // LOG was empty: 1
}

TEST_F(FileMaintenanceTest, FullRunChecksEveryRecordingAgainstItsFile) {
  // The limit is 1024 bytes: a data file of 1023 is removed together with its .idx and its row,
  // and one of exactly 1024 stays.
  WriteFile(File("small.qiv"), std::string(1023, 's'));
  WriteFile(File("small.idx"), "index");
  WriteFile(File("enough.qiv"), std::string(1024, 'e'));
  WriteFile(File("enough.idx"), "index");
  WriteFile(File("gone.idx"), "index of a data file that is gone");
  // The two readings of the clock enclose the creation of the undated files, so a start time taken
  // from the file must fall between them, ends included.
  const std::string beforeFiles = Stored(LocalNow());
  WriteFile(File("undated.qiv"), std::string(4096, 'u'));
  WriteFile(File("badly dated.qiv"), std::string(4096, 'b'));
  const std::string afterFiles = Stored(LocalNow());
  // Rows 1, 3, 4 and 5 have to go: too small a file, an empty path, a null path and a missing
  // file. Rows 6 and 7 have good files but no usable start time, so they stay and get one.
  Prepare(
      "INSERT INTO RECORDLOG (ID, StartTime, FileURL) VALUES "
      "(1, '2024-01-01 00:00:00', '" +
      File("small.qiv") +
      "'),"
      "(2, '2024-01-02 00:00:00', '" +
      File("enough.qiv") +
      "'),"
      "(3, '2024-01-03 00:00:00', ''),"
      "(4, '2024-01-04 00:00:00', NULL),"
      "(5, '2024-01-05 00:00:00', '" +
      File("gone.qiv") +
      "'),"
      "(6, NULL, '" +
      File("undated.qiv") +
      "'),"
      "(7, 'not a date', '" +
      File("badly dated.qiv") + "')");
  EXPECT_EQ(DBRearrange(1), 1);

  namespace fs = std::filesystem;
  EXPECT_FALSE(fs::exists(File("small.qiv")));
  EXPECT_FALSE(fs::exists(File("small.idx")));
  EXPECT_TRUE(fs::exists(File("enough.qiv")));
  EXPECT_TRUE(fs::exists(File("enough.idx")));
  // When the data file is already gone its row is removed, but an index left beside it is not
  // touched.
  EXPECT_TRUE(fs::exists(File("gone.idx")));
  const Rows rows = Query("SELECT ID, StartTime, FileURL FROM RECORDLOG ORDER BY ID");
  // Renumbering ran before the check: the gaps it leaves close at the next run.
  ASSERT_EQ(rows.size(), 3u);
  // The IDs 1 to 7 had no gap when they were renumbered, so the rows that remain still have 2, 6
  // and 7.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"2", "2024-01-02 00:00:00", File("enough.qiv")}));
  for (size_t i : {1u, 2u}) {
    EXPECT_LE(beforeFiles, rows[i][1]) << rows[i][2];  // the file's creation time
    EXPECT_LE(rows[i][1], afterFiles) << rows[i][2];
  }
  EXPECT_EQ(rows[1][2], File("undated.qiv"));
  EXPECT_EQ(rows[2][2], File("badly dated.qiv"));
}

// The address book as the file holds it after every batch a run commits:
// what a reader between batches, or a crash there, finds.
struct CommittedBatches {
  // The hook is a bare function with no object passed to it, so what Look needs and what it
  // gathers have to be static.
  static inline std::string path;
  static inline std::vector<std::string> idsHeldTwice;  // one per batch
  static void Look(std::string_view table) {
    if (table == "addressbook") {
      // The difference is 0 when no ID repeats; IDs 1, 1 and 2 would give 3 - 2 = 1. A connection
      // of its own sees just what has been committed.
      idsHeldTwice.push_back(RawDatabase(path).Value("SELECT count(*) - count(DISTINCT ID) FROM addressbook"));
    }
  }
};

// Each row's IpAddress is the ID it must end with: its place in ID order.
TEST_F(FileMaintenanceTest, NoCommittedBatchShowsAnIdTwice) {
  // A run of rows in ID order from the start of the table moves down as the
  // table is read in storage order, before the rows whose IDs it takes are
  // read: in one batch, or in a whole batch written before.
  const std::string leadingRunOfABatch =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "INSERT INTO addressbook (ID, IpAddress) SELECT 10000 + i, 5000 + i FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "INSERT INTO addressbook (ID, IpAddress) SELECT i, i FROM n";
  // IDs 2, 4, 6 and so on become 1, 2, 3. In storage order each new ID is free by then: 4 becomes
  // 2 after the row before it has changed from 2 to 1.
  const std::string inOrderWithGaps =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
      "INSERT INTO addressbook (ID, IpAddress) SELECT 2 * i, i FROM n";
  // In the second case the sorted IDs 1, 2, 4, 5, 9 get places 1 to 5, so 4 becomes 3, 5 becomes 4
  // and 9 becomes 5. Were 5 written as 4 in a batch before the old 4 had moved, a reader would
  // find ID 4 twice.
  const struct {
    const char* name;
    std::string rows;
  } cases[] = {
      {"a leading row", "INSERT INTO addressbook (ID, IpAddress) VALUES (3, 2), (1, 1)"},
      {"a leading run", "INSERT INTO addressbook (ID, IpAddress) VALUES (4, 3), (5, 4), (9, 5), (1, 1), (2, 2)"},
      {"a leading run of a whole batch", leadingRunOfABatch},
      {"in storage order, with gaps", inOrderWithGaps},
  };
  CommittedBatches::path = session_.databasePath();
  SetBatchCommittedHookForTesting(&CommittedBatches::Look);
  // The hook outlives this test unless it is reset, so the guard clears it even if an exception
  // leaves the loop.
  struct Unhook {
    ~Unhook() { SetBatchCommittedHookForTesting(nullptr); }
  } unhook;
  for (const auto& [name, rows] : cases) {
    Prepare("DELETE FROM addressbook;" + rows);
    const std::string count = Query("SELECT count(*) FROM addressbook")[0][0];
    // Clearing after Prepare keeps batches from the restart out of the result, so that what is
    // judged comes from the run below.
    CommittedBatches::idsHeldTwice.clear();
    DBRearrange(0);
    // Without this check a hook that was not called would pass, because the next line would
    // compare two empty lists.
    EXPECT_FALSE(CommittedBatches::idsHeldTwice.empty()) << name;
    EXPECT_EQ(CommittedBatches::idsHeldTwice, std::vector<std::string>(CommittedBatches::idsHeldTwice.size(), "0"))
        << name;
    // As many distinct IDs as rows, with 1 the smallest and the row count the largest, means that
    // whole-number IDs run from 1 to the count without gaps.
    EXPECT_EQ(Query("SELECT count(*), count(DISTINCT ID), min(ID), max(ID) FROM addressbook"),
              (Rows{{count, count, "1", count}}))
        << name;
    EXPECT_EQ(Query("SELECT count(*) FROM addressbook WHERE ID <> CAST(IpAddress AS INTEGER)"), (Rows{{"0"}})) << name;
  }
  SetBatchCommittedHookForTesting(nullptr);
}

TEST_P(MaintenanceTest, ArrangeTimeWithoutATime) {
  SYSTEMTIME target;
  // The bytes start as 0xFF so that the zeros expected below can come only from the call.
  std::memset(&target, 0xFF, sizeof target);
  EXPECT_EQ(DBGetArrangeTime(&target), 1);  // the row holds null
  EXPECT_EQ(Stored(target), "0000-00-00 00:00:00");
  EXPECT_EQ(target.wDayOfWeek, 0);
  // No row at all differs from a row holding null: the call returns 0 and leaves the target as it
  // was, where null gives 1 and a zeroed time.
  Prepare("DELETE FROM ArrangeTime");
  target = Time(1999, 1, 1);
  EXPECT_EQ(DBGetArrangeTime(&target), 0);
  EXPECT_EQ(Stored(target), "1999-01-01 00:00:00");
  EXPECT_EQ(DBGetArrangeTime(nullptr), 0);
}

TEST_P(MaintenanceTest, PlayPositionRoundTripsToTheSecond) {
  SYSTEMTIME position = Time(2024, 3, 5, 14, 3, 7);
  position.wMilliseconds = 789;
  // The wrong weekday is deliberate. 5 March 2024 is a Tuesday, so reading back 2 shows that the
  // day is worked out from the date and not stored.
  position.wDayOfWeek = 6;
  DBSetPlayPos("Bob's DVR", position);
  SYSTEMTIME read{};
  ASSERT_EQ(DBGetPlayPos("Bob's DVR", &read), 1);
  EXPECT_EQ(Stored(read), "2024-03-05 14:03:07");
  EXPECT_EQ(read.wMilliseconds, 0);
  EXPECT_EQ(read.wDayOfWeek, 2);

  // A second position for the same name replaces the first, so the table keeps one row for the
  // device.
  DBSetPlayPos("Bob's DVR", Time(2025, 1, 1, 0, 0, 1));
  EXPECT_EQ(Query("SELECT devname, playpos FROM playback"), (Rows{{"Bob's DVR", "2025-01-01 00:00:01"}}));
  DBSetPlayPos("Bob's DVR", Time(2025, 13, 1));  // invalid: nothing stored
  DBSetPlayPos("New DVR", Time(2025, 1, 0));
  EXPECT_EQ(Query("SELECT devname, playpos FROM playback"), (Rows{{"Bob's DVR", "2025-01-01 00:00:01"}}));
  DBSetPlayPos(nullptr, position);
  EXPECT_EQ(DBGetPlayPos(nullptr, &read), 0);
  EXPECT_EQ(DBGetPlayPos("Bob's DVR", nullptr), 0);
}

TEST_P(MaintenanceTest, PlayPositionMatchesTheNameAsALiteralPrefix) {
  Prepare(
      "INSERT INTO playback VALUES ('DVR10', '2024-10-10 10:10:10'), ('AB1', '2024-01-01 01:01:01'),"
      "('X9', '2024-09-09 09:09:09'), ('nulled', NULL)");
  SYSTEMTIME read{};
  ASSERT_EQ(DBGetPlayPos("DVR1", &read), 1);  // no row of DVR1: the row of DVR10
  EXPECT_EQ(Stored(read), "2024-10-10 10:10:10");
  DBSetPlayPos("DVR10", Time(2024, 10, 11));
  // The DVR1 row is added after DVR10, so a lookup that took the first prefix match in storage
  // order would return the wrong row.
  Prepare("INSERT INTO playback VALUES ('DVR1', '2024-01-01 00:00:01')");
  ASSERT_EQ(DBGetPlayPos("DVR1", &read), 1);  // a row of exactly that name wins
  EXPECT_EQ(Stored(read), "2024-01-01 00:00:01");
  // The stored name is in capitals, so this match ignores case.
  ASSERT_EQ(DBGetPlayPos("dvr10", &read), 1);
  EXPECT_EQ(Stored(read), "2024-10-11 00:00:00");

  read = Time(1999, 1, 1);
  // As SQL patterns the first four could match stored names, for example A_1 would match AB1;
  // taken literally they match none. The name nulled has a row but no position, and "AB1 " is
  // longer than the stored AB1, so it is no prefix of it.
  for (const char* other : {"A_1", "%", "X_", "[X]9", "nulled", "AB1 "}) {
    EXPECT_EQ(DBGetPlayPos(other, &read), 0) << other;
  }
  EXPECT_EQ(Stored(read), "1999-01-01 00:00:00");
  // A long name is matched whole, never cut.
  const std::string longName(600, 'n');
  DBSetPlayPos(longName.c_str(), Time(2024, 2, 2));
  // The name asked for is one character longer than the stored one. Cutting both to a fixed length
  // would make them equal and return 1.
  EXPECT_EQ(DBGetPlayPos((longName + "x").c_str(), &read), 0);
  EXPECT_EQ(DBGetPlayPos(longName.c_str(), &read), 1);
}

TEST_P(MaintenanceTest, AnEmptyDeviceNameMatchesOnlyAnEmptyName) {
  Prepare("INSERT INTO playback VALUES ('DVR1', '2024-10-10 10:10:10')");
  SYSTEMTIME read{};
  // An empty text is a prefix of any name, so without a rule of its own this lookup would return
  // the position of DVR1.
  EXPECT_EQ(DBGetPlayPos("", &read), 0);
  DBSetPlayPos("", Time(2025, 1, 2, 3, 4, 5));
  EXPECT_EQ(Query("SELECT devname, playpos FROM playback ORDER BY devname"),
            (Rows{{"", "2025-01-02 03:04:05"}, {"DVR1", "2024-10-10 10:10:10"}}));
  ASSERT_EQ(DBGetPlayPos("", &read), 1);
  EXPECT_EQ(Stored(read), "2025-01-02 03:04:05");
  ASSERT_EQ(DBGetPlayPos("DVR", &read), 1);  // a name still matches as a prefix
  EXPECT_EQ(Stored(read), "2024-10-10 10:10:10");
}

TEST_P(MaintenanceTest, APositionOfNoMomentIsNotStored) {
  // 30 February does not exist and 2023 is no leap year, so checking that the day is at most 31 is
  // not enough; 29 February 2024 is valid and is stored.
  DBSetPlayPos("DVR1", Time(2024, 2, 30, 1, 2, 3));
  DBSetPlayPos("DVR2", Time(2023, 2, 29));
  DBSetPlayPos("DVR3", Time(2024, 2, 29));
  EXPECT_EQ(Query("SELECT devname, playpos FROM playback"), (Rows{{"DVR3", "2024-02-29 00:00:00"}}));
}

// On a shared log most recordings lie on other viewers' disks: a full run
// keeps the rows whose files this viewer does not have, and renumbers them.
TEST(ServerMaintenanceTest, FullRunKeepsRecordingsWhoseFilesAreElsewhere) {
  LibrarySession session(BackEnd::kServer);
  // On a local file both rows would go, one for its missing file and one for its null path. Here
  // they stay, become 1 and 2, and leave the counter at 3.
  ASSERT_EQ(session.Restart("INSERT INTO RECORDLOG (ID, FileURL) VALUES (4, '/elsewhere/a.qiv'), (9, NULL)"), 1);
  EXPECT_EQ(DBRearrange(1), 1);
  EXPECT_EQ(session.Raw().Rows("SELECT ID, FileURL FROM RECORDLOG ORDER BY ID"),
            (Rows{{"1", "/elsewhere/a.qiv"}, {"2", "NULL"}}));
  EXPECT_EQ(session.Raw().Value("SELECT RecordLogID FROM LogID"), "3");
}

TEST(PlayPositionVersionTest, NeedsSchemaVersion4) {
  LibrarySession session(3);
  // The table is created by hand in a version 3 schema, so that the refusal is due to the version
  // and not to a missing table.
  ASSERT_EQ(session.Restart("CREATE TABLE playback (devname TEXT, playpos DATETIME);"
                            "INSERT INTO playback VALUES ('DVR1', '2024-01-01 00:00:00')"),
            1);
  DBSetPlayPos("DVR2", Time(2024, 3, 5));
  SYSTEMTIME read{};
  EXPECT_EQ(DBGetPlayPos("DVR1", &read), 0);
  EXPECT_EQ(session.Raw().Value("SELECT count(*) FROM playback"), "1");
}

// TEST_P bodies run only for the values an instantiation supplies. FileMaintenanceTest uses TEST_F
// and needs none.
LEDGERLY_ON_BOTH_BACK_ENDS(MaintenanceTest);

}  // namespace
}  // namespace ledgerly::testing
