// DBDllInitial, DBDllClose, DBGetVersion and DBSetPassword: compaction at
// start, files that do not open, counters and the schema version.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "dvr/ledgerly.h"
#include "logdb/tests/support/library_session.h"
#include "logdb/tests/support/raw_database.h"
#include "logdb/tests/support/temp_folder.h"

namespace ledgerly::testing {
namespace {

// Drives the library through its C calls on files in a temporary folder, then checks what is left
// from outside: rows read by RawDatabase, raw bytes, inode numbers and folder listings. Most tests
// build a file with CreateSchemaFile, start the library through Initial, call DBDllClose and then
// look at the file. The inode shows whether a start rewrote the file, since a compaction puts a
// new file in its place and a plain open keeps the old one. The library's state belongs to the
// whole process, so TearDown resets it between tests.
constexpr const char* kCompactionName = "DvrData3.mdb";

// Rows added and deleted again: free pages that only a compaction reclaims,
// about 1.2 MB of them for 5000 rows.
void LeaveFreePages(const std::string& path, int rows = 5000) {
  RawDatabase raw(path);
  // Each FileURL is the row number padded to 200 digits, so 5000 rows carry 1,000,000 bytes of
  // text before row and page overhead.
  raw.Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
          ") INSERT INTO RECORDLOG (ID, FileURL) SELECT -i, printf('%0200d', i) FROM n");
  // The filler has negative IDs, so this delete leaves a test's own rows with positive IDs in
  // place.
  raw.Run("DELETE FROM RECORDLOG WHERE ID < 0");
}

ino_t InodeOf(const std::string& path) {
  // A failed stat gives 0, so a missing file compares unequal to one that exists.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Every test leaves the library closed, with the default password.
class LifecycleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DBDllClose();
    // PasswordIsASetting changes the password; without this line a later test in the same process
    // could fail to open a file made with the default one.
    DBSetPassword(kTestPassword);
  }
  std::string Path() const { return folder_.Path(kDatabaseName); }
  int Initial() { return DBDllInitial(FolderText(folder_).c_str(), kDatabaseName); }

  TempFolder folder_;
};

TEST_F(LifecycleTest, OpensCompactsAndReportsTheVersion) {
  CreateSchemaFile(Path(), 5);
  RawDatabase(Path()).Run("INSERT INTO LOG (ID, IP) VALUES (1, 'kept')");
  LeaveFreePages(Path());
  const auto sizeBefore = std::filesystem::file_size(Path());
  ASSERT_EQ(Initial(), 1);
  EXPECT_EQ(DBGetVersion(), 5);
  // While the library has the file open its log files lie beside it, so the size and the folder
  // listing are read after the close.
  DBDllClose();
  EXPECT_LT(std::filesystem::file_size(Path()), sizeBefore / 4);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{kDatabaseName});  // no copy, log or journal left
  EXPECT_EQ(RawDatabase(Path()).Rows("SELECT ID, IP FROM LOG"), (Rows{{"1", "kept"}}));
  EXPECT_EQ(DBGetVersion(), 0);
}

TEST_F(LifecycleTest, CompactionKeepsEveryHeaderValue) {
  CreateSchemaFile(Path());
  {
    RawDatabase raw(Path());
    raw.Run("PRAGMA auto_vacuum = INCREMENTAL");
    raw.Run("VACUUM");
    // These values live in the database header and not in a table, so a compaction that copied
    // tables alone would lose them.
    raw.Run("PRAGMA user_version = 42; PRAGMA application_id = 1234567; PRAGMA default_cache_size = 777");
  }
  LeaveFreePages(Path());
  const ino_t before = InodeOf(Path());
  ASSERT_EQ(Initial(), 1);
  DBDllClose();
  EXPECT_NE(InodeOf(Path()), before);  // compacted into a new file
  RawDatabase raw(Path());
  EXPECT_EQ(raw.Rows("PRAGMA user_version"), (Rows{{"42"}}));
  EXPECT_EQ(raw.Rows("PRAGMA application_id"), (Rows{{"1234567"}}));
  EXPECT_EQ(raw.Rows("PRAGMA default_cache_size"), (Rows{{"777"}}));
  EXPECT_EQ(raw.Rows("PRAGMA auto_vacuum"), (Rows{{"2"}}));
  EXPECT_EQ(raw.Rows("PRAGMA freelist_count"), (Rows{{"0"}}));
}

TEST_F(LifecycleTest, AFileWithLittleToReclaimOpensAsItIs) {
  CreateSchemaFile(Path());
  // 2000 rows of 200 digits hold about 400,000 bytes, near a hundred pages of 4096 bytes, while
  // the 20 filler rows free only some 4,000 bytes.
  RawDatabase(Path()).Run(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO LOG (ID, IP) SELECT i, printf('%0200d', i) FROM n");
  LeaveFreePages(Path(), 20);  // a page or two of a file of a hundred and more
  const ino_t before = InodeOf(Path());
  ASSERT_EQ(Initial(), 1);
  DBDllClose();
  EXPECT_EQ(InodeOf(Path()), before);
  EXPECT_EQ(RawDatabase(Path()).Rows("SELECT count(*) FROM LOG"), (Rows{{"2000"}}));
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{kDatabaseName});
}

TEST_F(LifecycleTest, ACopyLeftByAnInterruptedCompactionIsRemoved) {
  CreateSchemaFile(Path());
  {
    // Enough rows that the copy takes a while to write, and as much again free.
    RawDatabase raw(Path());
    // 60000 rows of 300 digits give the copy at least 18,000,000 bytes to write, which leaves time
    // to catch it half done.
    raw.Run(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
        "INSERT INTO LOG (ID, IP) SELECT i, printf('%0300d', i) FROM n");
  }
  LeaveFreePages(Path(), 60000);
  // Both RawDatabase objects are gone and the library is closed here, so the child inherits no
  // SQLite connection; SQLite forbids carrying one across a fork.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child has to leave through _exit: returning would run the destructors of this test and
    // then the rest of the test program a second time.
    DBDllInitial(FolderText(folder_).c_str(), kDatabaseName);
    ::_exit(0);
  }
  // Kill the child once its copy has begun to fill.
  const std::string copy = folder_.Path(kCompactionName);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::error_code error;
  // When the file does not exist yet, file_size sets the error and returns the largest unsigned
  // value, which also passes the test for more than 0. The error is therefore checked as well, and
  // after the call that sets it.
  while (std::chrono::steady_clock::now() < deadline && !(std::filesystem::file_size(copy, error) > 0 && !error)) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGKILL);
  // Waiting for the child also makes sure that its file locks are gone before this process opens
  // the same database.
  int status = 0;
  ::waitpid(child, &status, 0);
  // WIFSIGNALED holds only if a signal ended the child. A child that reached _exit first leaves no
  // interrupted copy, so the rest of the test would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished its start before the kill";
  ASSERT_TRUE(std::filesystem::exists(copy));

  ASSERT_EQ(Initial(), 1);
  DBDllClose();
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{kDatabaseName});  // the copy is gone, the file compacted
  RawDatabase raw(Path());
  EXPECT_EQ(raw.Rows("SELECT count(*), max(ID) FROM LOG"), (Rows{{"60000", "60000"}}));
  EXPECT_EQ(raw.Rows("PRAGMA freelist_count"), (Rows{{"0"}}));
}

TEST_F(LifecycleTest, SecondInitialDoesNothing) {
  CreateSchemaFile(Path(), 5);
  ASSERT_EQ(Initial(), 1);
  TempFolder other;
  CreateSchemaFile(other.Path("Other.mdb"), 8);
  EXPECT_EQ(DBDllInitial(FolderText(other).c_str(), "Other.mdb"), 1);
  // An initialised library answers 1 before it looks at its arguments; the same null arguments
  // give 0 in CloseWithoutInitialDoesNothing.
  EXPECT_EQ(DBDllInitial(nullptr, nullptr), 1);
  // The two files differ in version, 5 and 8, so this value tells which of them is open.
  EXPECT_EQ(DBGetVersion(), 5);
  EXPECT_EQ(other.Entries(), std::vector<std::string>{"Other.mdb"});  // neither compacted nor opened
}

TEST_F(LifecycleTest, MissingFileLeavesTheLibraryWithoutDatabase) {
  EXPECT_EQ(Initial(), 0);
  EXPECT_EQ(DBGetVersion(), 0);
  EXPECT_EQ(DBOpenTable("SELECT * FROM LOG"), -1);
  // Without a database this call still returns 1, so its result does not tell a caller that rows
  // were deleted.
  EXPECT_EQ(DBDeleteAllRecords("LOG"), 1);
  EXPECT_EQ(DBRearrange(1), 0);
  // Initialised without database: no retry, even once the file is there.
  CreateSchemaFile(Path());
  EXPECT_EQ(Initial(), 1);
  EXPECT_EQ(DBOpenTable("SELECT * FROM LOG"), -1);
  // The close ends the initialised state that the failed start left behind, so the next Initial
  // looks for the file again.
  DBDllClose();
  EXPECT_EQ(Initial(), 1);
  EXPECT_EQ(DBOpenTable("SELECT * FROM LOG"), 0);
  EXPECT_EQ(folder_.Entries().size(), 3u);  // the file and its open log, no copy: the missing file made none
}

TEST_F(LifecycleTest, LeftoverCompactionFileStopsCompactionOnly) {
  CreateSchemaFile(Path());
  LeaveFreePages(Path());
  // Plain text under the name of the copy has to survive, whereas the partly written copy in
  // ACopyLeftByAnInterruptedCompactionIsRemoved has to go.
  WriteFile(folder_.Path(kCompactionName), "left from an earlier run");
  const ino_t before = InodeOf(Path());
  ASSERT_EQ(Initial(), 1);
  DBAddRecord(DVR_LOG_LOGIN, "10.0.0.5");
  DBDllClose();
  EXPECT_EQ(ReadFile(folder_.Path(kCompactionName)), "left from an earlier run");
  EXPECT_EQ(InodeOf(Path()), before);  // not compacted
  EXPECT_EQ(RawDatabase(Path()).Rows("SELECT IP FROM LOG"), (Rows{{"10.0.0.5"}}));
}

TEST_F(LifecycleTest, FileNamedLikeTheCompactionCopyOpensUncompacted) {
  // The database itself bears the name a compaction would give its copy, so compacting would mean
  // writing over the source.
  CreateSchemaFile(folder_.Path(kCompactionName));
  ASSERT_EQ(DBDllInitial(FolderText(folder_).c_str(), kCompactionName), 1);
  DBAddRecord(DVR_LOG_LOGIN, "10.0.0.5");
  DBDllClose();
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{kCompactionName});
  EXPECT_EQ(RawDatabase(folder_.Path(kCompactionName)).Rows("SELECT IP FROM LOG"), (Rows{{"10.0.0.5"}}));
}

TEST_F(LifecycleTest, FilesThatAreNotOurDatabaseStayUntouched) {
  CreateSchemaFile(folder_.Path("real.mdb"));
  const std::string real = ReadFile(folder_.Path("real.mdb"));
  std::string damagedFirstPage = real;
  // An XOR with a value other than zero is certain to change the byte, whatever the encryption put
  // there.
  damagedFirstPage[100] ^= 0x5A;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // SQLite takes an empty file for a new, empty database, so a bare open is not enough to refuse
  // the first case. The truncated one ends after 1000 bytes, inside its first page.
  const Case cases[] = {
      {"empty file", ""},
      {"text file", "just some text, not a database\n"},
      {"truncated database", real.substr(0, 1000)},
      {"damaged first page", damagedFirstPage},
  };
  for (const Case& c : cases) {
    WriteFile(Path(), c.bytes);
    EXPECT_EQ(Initial(), 0) << c.what;
    // A failed start still counts as initialised, so without this close the next case would get 1
    // and its file would not be tried.
    DBDllClose();
    EXPECT_EQ(ReadFile(Path()), c.bytes) << c.what;
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{kDatabaseName, "real.mdb"})) << c.what;
  }
}

TEST_F(LifecycleTest, PasswordIsASetting) {
  CreateSchemaFile(Path(), 8, "other secret");
  const std::string bytes = ReadFile(Path());
  EXPECT_EQ(Initial(), 0);  // the default password does not open it, and changes nothing
  DBDllClose();
  EXPECT_EQ(ReadFile(Path()), bytes);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{kDatabaseName});

  // A null or empty password is refused with 0, and a start needs the right one set beforehand.
  EXPECT_EQ(DBSetPassword(nullptr), 0);
  EXPECT_EQ(DBSetPassword(""), 0);
  EXPECT_EQ(DBSetPassword("other secret"), 1);
  EXPECT_EQ(Initial(), 1);
  EXPECT_EQ(DBGetVersion(), 8);
}

TEST_F(LifecycleTest, BadCountersStartAtOne) {
  struct Case {
    const char* counters;  // the LogID row (event, recording, download, address, missing), or empty
    int nextLogin, nextRecording, nextAddress, nextDownload, nextMissing;
  };
  // The row has download before address, but the fields after it have address before download. In
  // the first case 0, -5 and NULL each become 1, address keeps 7, and 2147483647 is kept since it
  // is still a valid ID.
  const Case cases[] = {
      {"0, -5, NULL, 7, 2147483647", 1, 1, 7, 1, 2147483647},
      {"'text', 3, 4, 5, 6", 1, 3, 5, 4, 6},
      {"", 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string path = folder.Path(kDatabaseName);
    CreateSchemaFile(path);
    {
      RawDatabase raw(path);
      raw.Run("DELETE FROM LogID");
      // An empty text stands for a LogID table without a row, from which each counter must start
      // at 1.
      if (*c.counters) raw.Run(std::string("INSERT INTO LogID VALUES (") + c.counters + ")");
    }
    ASSERT_EQ(DBDllInitial(FolderText(folder).c_str(), kDatabaseName), 1);
    DvrRecordLogEntry recording{};
    DvrLoginParams address{};
    DvrDownloadLogEntry download{};
    DvrMissObjectEntry missing{};
    // One record of each kind makes each counter show itself as the ID of the stored row.
    DBAddRecord(DVR_LOG_LOGIN, "a");
    DBAddRecord(DVR_LOG_RECORDING_1, &recording);
    DBAddRecord(DVR_LOG_ADDRESS_BOOK, &address);
    DBAddRecord(DVR_LOG_DOWNLOAD, &download);
    DBAddRecord(DVR_LOG_MISSING_OBJECT, &missing);
    DBDllClose();
    RawDatabase raw(path);
    const Rows ids = raw.Rows(
        "SELECT (SELECT ID FROM LOG), (SELECT ID FROM RECORDLOG), (SELECT ID FROM addressbook), "
        "(SELECT ID FROM downloadlog), (SELECT ID FROM MissObjlog)");
    EXPECT_EQ(ids, (Rows{{std::to_string(c.nextLogin), std::to_string(c.nextRecording), std::to_string(c.nextAddress),
                          std::to_string(c.nextDownload), std::to_string(c.nextMissing)}}))
        << c.counters;
  }
}

TEST_F(LifecycleTest, CountersSurviveCloseAndStart) {
  CreateSchemaFile(Path());
  ASSERT_EQ(Initial(), 1);
  for (int i = 0; i < 3; ++i) DBAddRecord(DVR_LOG_LOGIN, "a");
  DBDllClose();
  ASSERT_EQ(Initial(), 1);
  DBAddRecord(DVR_LOG_LOGIN, "b");
  DBDllClose();
  // The first session used IDs 1 to 3, so the next record gets 4 and the stored counter ends at 5.
  EXPECT_EQ(RawDatabase(Path()).Rows("SELECT ID, IP FROM LOG WHERE IP = 'b'"), (Rows{{"4", "b"}}));
  EXPECT_EQ(RawDatabase(Path()).Rows("SELECT * FROM LogID"), (Rows{{"5", "1", "1", "1", "1"}}));
}

TEST_F(LifecycleTest, EmptyVersionTableTurnsOffTheOptionalTables) {
  CreateSchemaFile(Path());
  RawDatabase(Path()).Run("DELETE FROM dbversion");
  ASSERT_EQ(Initial(), 1);
  EXPECT_EQ(DBGetVersion(), 0);
  DvrMissObjectEntry missing{};
  DBAddRecord(DVR_LOG_MISSING_OBJECT, &missing);
  // The third field of SYSTEMTIME is the day of the week, so this is 5 March 2024, 01:02:03. The
  // time is valid, which leaves the missing version as the reason that nothing is stored.
  DBSetPlayPos("DVR1", SYSTEMTIME{2024, 3, 0, 5, 1, 2, 3, 0});
  DBDllClose();
  RawDatabase raw(Path());
  EXPECT_EQ(raw.Rows("SELECT count(*) FROM MissObjlog"), (Rows{{"0"}}));
  EXPECT_EQ(raw.Rows("SELECT count(*) FROM playback"), (Rows{{"0"}}));
}

TEST_F(LifecycleTest, CloseWithoutInitialDoesNothing) {
  DBDllClose();
  DBDllClose();
  EXPECT_EQ(DBGetVersion(), 0);
  // A null argument returns 0 without initialising the library, unlike a missing file, which
  // returns 0 and does initialise it.
  EXPECT_EQ(DBDllInitial(nullptr, kDatabaseName), 0);
  EXPECT_EQ(DBDllInitial(FolderText(folder_).c_str(), nullptr), 0);
  CreateSchemaFile(Path());
  EXPECT_EQ(Initial(), 1);  // the null arguments left the library uninitialised
}

TEST_F(LifecycleTest, TheCommandLineToolReadsTheFile) {
  CreateSchemaFile(Path());
  ASSERT_EQ(Initial(), 1);
  DBAddRecord(DVR_LOG_LOGIN, "10.0.0.5");
  DBDllClose();
  // The shell's printf turns each \n into a line break, so the tool reads the key and page size
  // before its first query. Its error output joins the pipe, which puts the cause of a failure
  // into output.
  const std::string command =
      "printf \"PRAGMA key = 'pelmix';\\nPRAGMA cipher_page_size = 4096;\\n"
      "SELECT Event, IP FROM LOG;\\n\" | sqlcipher '" +
      Path() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose gives the exit status of the shell, which is that of the last command in the pipe, the
  // tool itself.
  ASSERT_EQ(::pclose(pipe), 0) << output;
  EXPECT_EQ(output, "Login|10.0.0.5\n");
}

}  // namespace
}  // namespace ledgerly::testing
