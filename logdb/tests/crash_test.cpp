// A process that logs records is killed at random moments, again and again:
// after each kill the database opens, holds every record whose DBAddRecord
// had returned, and its LogID counters lie above every stored ID.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dvr/ledgerly.h"
#include "support/raw_database.h"
#include "support/temp_folder.h"

namespace ledgerly::testing {
namespace {

constexpr int kRounds = 25;
// Wide enough to kill children while they start (and compact) as well as
// while they log.
constexpr int kLongestLifeMs = 400;

// Logs records until killed; after each DBAddRecord returns, tells the parent
// its sequence number. Even numbers go to LOG, odd ones to RECORDLOG.
[[noreturn]] void LogUntilKilled(const std::string& folder, int64_t firstSequence, int reportFd) {
  if (DBDllInitial(folder.c_str(), kDatabaseName) != 1) ::_exit(3);
  for (int64_t sequence = firstSequence;; ++sequence) {
    const std::string text = std::to_string(sequence);
    if (sequence % 2 == 0) {
      DBAddRecord(DVR_LOG_LOGIN, text.c_str());
    } else {
      DvrRecordLogEntry entry{};
      entry.startTime = SYSTEMTIME{2024, 3, 0, 5, 1, 2, 3, 0};
      std::snprintf(entry.filePath, sizeof entry.filePath, "%s", text.c_str());
      DBAddRecord(DVR_LOG_RECORDING_1, &entry);
    }
    if (::write(reportFd, &sequence, sizeof sequence) != sizeof sequence) ::_exit(4);
  }
}

std::vector<int64_t> ReadAll(int fd) {
  std::vector<char> bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
  std::vector<int64_t> numbers(bytes.size() / sizeof(int64_t));
  std::memcpy(numbers.data(), bytes.data(), numbers.size() * sizeof(int64_t));
  return numbers;
}

// Each stored text of the column, and checks on the way that IDs are unique
// and below the counter.
std::multiset<int64_t> StoredSequences(const RawDatabase& raw, const std::string& table, const std::string& column,
                                       const std::string& counter) {
  const int64_t next = std::stoll(raw.Value("SELECT " + counter + " FROM LogID"));
  std::multiset<int64_t> sequences;
  std::set<int64_t> ids;
  for (const std::vector<std::string>& row : raw.Rows("SELECT ID, " + column + " FROM " + table)) {
    const int64_t id = std::stoll(row[0]);
    EXPECT_TRUE(ids.insert(id).second) << table << " ID " << id << " twice";
    EXPECT_LT(id, next) << table << " ID " << id << " not below the counter " << next;
    sequences.insert(std::stoll(row[1]));
  }
  return sequences;
}

TEST(CrashTest, EveryReturnedRecordSurvivesAKill) {
  TempFolder folder;
  CreateSchemaFile(folder.Path(kDatabaseName));
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> lifeMs(0, kLongestLifeMs);
  SCOPED_TRACE("seed " + std::to_string(seed));

  std::set<int64_t> acknowledged;
  int copiesLeftBehind = 0;
  for (int round = 0; round < kRounds; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      LogUntilKilled(FolderText(folder), int64_t{round} * 1'000'000, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(lifeMs(random)));
    ::kill(child, SIGKILL);
    for (int64_t sequence : ReadAll(pipeFds[0])) acknowledged.insert(sequence);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;

    ASSERT_EQ(DBDllInitial(FolderText(folder).c_str(), kDatabaseName), 1) << "round " << round;
    {
      RawDatabase raw(folder.Path(kDatabaseName));
      std::multiset<int64_t> stored = StoredSequences(raw, "LOG", "IP", "EventLogID");
      stored.merge(StoredSequences(raw, "RECORDLOG", "FileURL", "RecordLogID"));
      for (int64_t sequence : acknowledged) {
        EXPECT_EQ(stored.count(sequence), 1u) << "record " << sequence << " after round " << round;
      }
    }
    DBDllClose();
    // A kill during compaction leaves the copy behind, which (by design)
    // stops later compactions; remove it so that every round compacts again.
    if (std::filesystem::remove(folder.Path("DvrData3.mdb"))) ++copiesLeftBehind;
    if (HasFailure()) break;
  }
  EXPECT_GT(acknowledged.size(), 0u);
  std::printf("%zu records acknowledged over %d kills, %d during compaction\n", acknowledged.size(), kRounds,
              copiesLeftBehind);
}

}  // namespace
}  // namespace ledgerly::testing
