// A host that exits without DBDllClose, with and without threads still
// logging: the process ends cleanly and every record it acknowledged is in the
// file, under an ID of its own below the stored counter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "logdb/tests/support/raw_database.h"
#include "logdb/tests/support/temp_folder.h"

namespace ledgerly::testing {
namespace {

struct HostRun {
  int status = -1;
  std::set<std::string> acknowledged;
};

HostRun RunHost(const TempFolder& folder, int threads) {
  const std::string command = std::string(LEDGERLY_EXIT_HOST) + " " + FolderText(folder) + " " + std::to_string(threads);
  HostRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    run.acknowledged.insert(text);
  }
  run.status = ::pclose(pipe);
  return run;
}

TEST(ExitTest, ExitWithoutCloseEndsCleanlyAndKeepsEveryRecord) {
  for (int threads : {0, 4}) {
    TempFolder folder;
    CreateSchemaFile(folder.Path(kDatabaseName));
    const HostRun run = RunHost(folder, threads);
    ASSERT_TRUE(WIFEXITED(run.status)) << threads << " threads: ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << threads << " threads";
    ASSERT_TRUE(run.acknowledged.contains("main")) << threads << " threads";

    RawDatabase raw(folder.Path(kDatabaseName));
    const long long next = std::stoll(raw.Value("SELECT EventLogID FROM LogID"));
    std::set<std::string> stored;
    std::set<long long> ids;
    for (const std::vector<std::string>& row : raw.Rows("SELECT ID, IP FROM LOG")) {
      const long long id = std::stoll(row[0]);
      EXPECT_TRUE(ids.insert(id).second) << "ID " << id << " twice";
      EXPECT_LT(id, next);
      stored.insert(row[1]);
    }
    for (const std::string& text : run.acknowledged) EXPECT_TRUE(stored.contains(text)) << text << " lost";
  }
}

}  // namespace
}  // namespace ledgerly::testing
