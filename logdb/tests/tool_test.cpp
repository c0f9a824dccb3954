// The ledgerly-db tool: creating files of each schema version, and dumping
// them without showing any password.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/ascii.h"
#include "logdb/tests/support/raw_database.h"
#include "logdb/tests/support/test_server.h"
#include "logdb/tests/support/temp_folder.h"

namespace ledgerly::testing {
namespace {

// Runs the built tool through the shell and judges it by its exit status, its printed text and the
// database it leaves, which RawDatabase reads without the tool's help. Status 0 stands for
// success, 1 for work that could not be done and 2 for bad arguments. File tests each work in a
// fresh TempFolder and server tests in a new schema of the shared TestServer, so they do not meet
// each other's data.
struct Outcome {
  int status;
  std::string output;  // standard output and error
};

// The arguments reach the shell as they stand, so a caller must quote values that are empty or
// hold spaces.
Outcome RunTool(const std::string& arguments) {
  const std::string command = std::string(LEDGERLY_DB_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  Outcome outcome{-1, ""};
  if (!pipe) return outcome;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
  const int status = ::pclose(pipe);
  // A tool ended by a signal gives -1, as a failed popen does, so a crash cannot pass for an
  // expected refusal with status 1 or 2.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(ToolTest, CreatesTheTablesOfEachVersion) {
  struct Case {
    const char* versionOption;
    const char* version;
    // Space-separated in the query's sort order, capitals first; being empty or not also decides
    // the expected table count.
    const char* optionalTables;
  };
  const Case cases[] = {{"--schema-version 3", "3", ""},
                        {"--schema-version 4", "4", "playback"},
                        {"--schema-version 7", "7", "playback"},
                        {"", "8", "MissObjlog playback"}};
  for (const Case& c : cases) {
    TempFolder folder;
    ASSERT_EQ(RunTool("create " + FolderText(folder) + " Log.mdb " + c.versionOption).status, 0) << c.versionOption;
    RawDatabase raw(folder.Path("Log.mdb"));
    // Over no rows group_concat yields null, which is expected back as the text NULL; that is the
    // version 3 case.
    EXPECT_EQ(raw.Value("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                        "AND name IN ('MissObjlog', 'playback') ORDER BY name)"),
              *c.optionalTables ? c.optionalTables : "NULL");
    // Nine tables exist in every version tried, playback adds one from version 4 and MissObjlog
    // one in version 8, so the four cases expect 9, 10, 10 and 11.
    EXPECT_EQ(raw.Value("SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
              std::to_string(9 + (*c.optionalTables ? 1 : 0) + (c.version[0] == '8' ? 1 : 0)));
    EXPECT_EQ(raw.Rows("SELECT * FROM dbversion"), (Rows{{c.version}}));
    // All five counters are present and start at 1 in every version tried, even where MissObjlog
    // does not exist yet.
    EXPECT_EQ(raw.Rows("SELECT * FROM LogID"), (Rows{{"1", "1", "1", "1", "1"}}));
    EXPECT_EQ(raw.Rows("SELECT * FROM FlushBuffer"), (Rows{{""}}));
    EXPECT_EQ(raw.Rows("SELECT * FROM ArrangeTime"), (Rows{{"NULL"}}));
    EXPECT_EQ(raw.Value("SELECT count(*) FROM LOG"), "0");
  }
}

TEST(ToolTest, NeverOverwritesAFile) {
  TempFolder folder;
  // The content is no database, so the refusal has to rest on the file being there, not on what it
  // holds.
  WriteFile(folder.Path("Log.mdb"), "precious");
  EXPECT_EQ(RunTool("create " + FolderText(folder) + " Log.mdb").status, 1);
  EXPECT_EQ(ReadFile(folder.Path("Log.mdb")), "precious");
}

TEST(ToolTest, DumpsEveryTableAndHidesPasswords) {
  TempFolder folder;
  ASSERT_EQ(RunTool("create " + FolderText(folder) + " Log.mdb --password 'sesame 42'").status, 0);
  // The temporary RawDatabase is destroyed at the end of this statement, before the tool opens the
  // file. The stored text a|b\c must come out of the dump as a\|b\\c.
  RawDatabase(folder.Path("Log.mdb"), "sesame 42")
      .Run(
          "INSERT INTO addressbook VALUES (1, '10.0.0.5', 80, 'admin', 'device secret');"
          "INSERT INTO LOG VALUES (1, '2024-03-05 14:03:07', 'Login', 'a|b\\c')");
  const Outcome dump = RunTool("dump " + FolderText(folder) + " Log.mdb --password 'sesame 42'");
  ASSERT_EQ(dump.status, 0) << dump.output;
  EXPECT_NE(dump.output.find("== addressbook (ID INTEGER, IpAddress TEXT, Port INTEGER, UserName TEXT, Password TEXT)\n"
                             "1|10.0.0.5|80|admin|(hidden)\n"),
            std::string::npos)
      << dump.output;
  EXPECT_NE(dump.output.find("1|2024-03-05 14:03:07|Login|a\\|b\\\\c\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("== dbversion (version INTEGER)\n8\n"), std::string::npos) << dump.output;
  EXPECT_EQ(dump.output.find("device secret"), std::string::npos);
  EXPECT_EQ(dump.output.find("sesame"), std::string::npos);

  const Outcome wrong = RunTool("dump " + FolderText(folder) + " Log.mdb --password 'open says me'");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.output.find("open says me"), std::string::npos) << wrong.output;
  EXPECT_EQ(RunTool("dump " + FolderText(folder) + " Missing.mdb").status, 1);
}

TEST(ToolTest, DumpShowsAnExhaustedCounter) {
  TempFolder folder;
  ASSERT_EQ(RunTool("create " + FolderText(folder) + " Log.mdb").status, 0);
  // A counter holds the next ID to hand out, and 2147483647 is the largest allowed: EventLogID is
  // one past it and must be reported, RecordLogID stands exactly on it and must not.
  RawDatabase(folder.Path("Log.mdb")).Run("UPDATE LogID SET EventLogID = 2147483648, RecordLogID = 2147483647");
  const Outcome dump = RunTool("dump " + FolderText(folder) + " Log.mdb");
  ASSERT_EQ(dump.status, 0) << dump.output;
  EXPECT_NE(dump.output.find("\n!! EventLogID is exhausted"), std::string::npos) << dump.output;
  EXPECT_EQ(dump.output.find("RecordLogID is exhausted"), std::string::npos) << dump.output;  // one ID is left
}

TEST(ToolTest, RefusesBadArguments) {
  for (const char* arguments : {"", "create", "create only-folder", "remove a b", "create a b --schema-version x",
                                "create a b --schema-version -1", "create a b --password",
                                "dump a b --schema-version 3", "create a b --password ''", "create a b --colour red"}) {
    EXPECT_EQ(RunTool(arguments).status, 2) << arguments;
  }
  // Parsing fails before any file is touched; the folder a is relative, so a stray one would show
  // up in the working directory.
  EXPECT_FALSE(std::filesystem::exists("a"));
}

// The log's tables on a server: made once, with the rows the file starts
// with, and never over a log that is there already; the connection string,
// which may hold a password, is never printed.
TEST(ToolTest, CreatesTheLogOnAServer) {
  const std::string server = TestServer::Shared().NewSchema() + " password=not-to-be-shown";
  // The connection string holds spaces; the double quotes keep it a single argument for the shell.
  const std::string quoted = "\"" + server + "\"";
  ASSERT_EQ(RunTool("create --server " + quoted + " --schema-version 4").status, 0);
  RawDatabase raw = RawDatabase::OnServer(server);
  EXPECT_EQ(raw.Value("SELECT version FROM dbversion"), "4");
  EXPECT_EQ(raw.Rows("SELECT EventLogID, MissObjectID FROM LogID"), (Rows{{"1", "1"}}));
  EXPECT_EQ(raw.Value("SELECT count(*) FROM playback"), "0");
  // This call asks for the default version 8, so finding version 4 afterwards shows that the first
  // log was not replaced.
  const Outcome again = RunTool("create --server " + quoted);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.output.find("not-to-be-shown"), std::string::npos) << again.output;
  EXPECT_EQ(raw.Value("SELECT version FROM dbversion"), "4");
}

// A viewer's file moved to the server: the dump of the server's log is the
// file's (table names in the server's lower case), passwords hidden in both;
// a second copy into the same log is refused and leaves it as it was.
TEST(ToolTest, CopiesAFileToTheServerAndDumpsIt) {
  TempFolder folder;
  ASSERT_EQ(RunTool("create " + FolderText(folder) + " Log.mdb").status, 0);
  // The rows hold what a copy could easily change: IDs logged as 2 then 1, an unpadded date-time
  // that is no real date, a null, columns left unset and a counter too large for 32 signed bits.
  RawDatabase(folder.Path("Log.mdb"))
      .Run("INSERT INTO addressbook VALUES (1, '10.0.0.5', 80, 'admin', 'device secret');"
           "INSERT INTO LOG VALUES (2, '2024-03-05 14:03:07', 'Login', 'a|b\\c'), (1, '2024-2-30 1:2:3', 'x', NULL);"
           "INSERT INTO RECORDLOG (ID, StartTime, ErrorMark) VALUES (1, '2024-01-01 00:00:00', 1);"
           "UPDATE LogID SET EventLogID = 3, AddressBookID = 2147483648;"
           "UPDATE ArrangeTime SET LastArrangeTime = '2024-01-02 03:04:05'");
  const std::string server = "\"" + TestServer::Shared().NewLog() + "\"";
  const Outcome copy = RunTool("copy " + FolderText(folder) + " Log.mdb " + server);
  ASSERT_EQ(copy.status, 0) << copy.output;
  const Outcome fileDump = RunTool("dump " + FolderText(folder) + " Log.mdb");
  const Outcome serverDump = RunTool("dump --server " + server);
  ASSERT_EQ(serverDump.status, 0) << serverDump.output;
  // Lowering both sides evens out the table names, but it also means that a change of letter case
  // in a value would go unnoticed here.
  EXPECT_EQ(dvr::LowerAscii(serverDump.output), dvr::LowerAscii(fileDump.output));
  EXPECT_NE(serverDump.output.find("!! AddressBookID is exhausted"), std::string::npos) << serverDump.output;
  EXPECT_EQ(serverDump.output.find("device secret"), std::string::npos);

  // The copy empties single-row tables as it reaches them, so comparing the whole dump afterwards
  // also proves that an abandoned copy brings their rows back.
  EXPECT_EQ(RunTool("copy " + FolderText(folder) + " Log.mdb " + server).status, 1);
  EXPECT_EQ(RunTool("dump --server " + server).output, serverDump.output);
  EXPECT_EQ(RunTool("copy " + FolderText(folder) + " Missing.mdb " + server).status, 1);
}

}  // namespace
}  // namespace ledgerly::testing
