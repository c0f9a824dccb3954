// A process whose threads log records at once (so that they share commits)
// is killed at random moments, again and again: after each kill the database
// opens, holds every record whose DBAddRecord had returned, its IDs are
// unique and its LogID counters lie above every stored ID. Some kills land
// while the process compacts the file at its start; the copy it leaves is
// removed by the next start.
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
#include "logdb/tests/support/raw_database.h"
#include "logdb/tests/support/temp_folder.h"

namespace ledgerly::testing {
namespace {

constexpr int kRounds = 24;
constexpr int kLoggingThreads = 4;
// One round in four kills the child while it starts (and compacts, the
// parent having left free pages for it to reclaim); the others while it
// logs, up to this long after it started logging.
constexpr int kStartRoundEvery = 4;
constexpr int kLongestLoggingMs = 300;
constexpr int64_t kReady = -1;

// One thread's records: after each DBAddRecord returns, its sequence number
// goes to the parent (a write of 8 bytes to a pipe is never torn). Even
// numbers go to LOG, odd ones to RECORDLOG.
void LogRecords(int64_t firstSequence, int reportFd) {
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

// Logs records until killed: tells the parent kReady once the library is
// initialised, then logs on several threads at once.
[[noreturn]] void LogUntilKilled(const std::string& folder, int64_t firstSequence, int reportFd) {
  if (DBDllInitial(folder.c_str(), kDatabaseName) != 1) ::_exit(3);
  if (::write(reportFd, &kReady, sizeof kReady) != sizeof kReady) ::_exit(4);
  std::vector<std::thread> loggers;
  for (int t = 1; t < kLoggingThreads; ++t) loggers.emplace_back(LogRecords, firstSequence + t * 100'000, reportFd);
  LogRecords(firstSequence, reportFd);
  ::_exit(5);
}

// Rows added to a table of the test's own and deleted again: free pages, so
// that the next start compacts the file.
void LeaveBallastFreePages(const std::string& path) {
  RawDatabase raw(path);
  raw.Run("CREATE TABLE IF NOT EXISTS ballast (x TEXT)");
  raw.Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
          "INSERT INTO ballast SELECT printf('%0500d', i) FROM n");
  raw.Run("DELETE FROM ballast");
}

// Every number the child sent, up to the end of the pipe.
std::vector<int64_t> ReadAll(int fd, std::vector<char> bytes = {}) {
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
  std::vector<int64_t> numbers(bytes.size() / sizeof(int64_t));
  if (!numbers.empty()) std::memcpy(numbers.data(), bytes.data(), numbers.size() * sizeof(int64_t));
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
  SCOPED_TRACE("seed " + std::to_string(seed));

  std::set<int64_t> acknowledged;
  int killedWhileStarting = 0;
  int copiesLeftBehind = 0;
  std::chrono::milliseconds startup(200);  // how long a child takes to start, as last seen
  for (int round = 0; round < kRounds; ++round) {
    if (round % kStartRoundEvery == 0) LeaveBallastFreePages(folder.Path(kDatabaseName));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      LogUntilKilled(FolderText(folder), int64_t{round} * 1'000'000, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    const auto forked = std::chrono::steady_clock::now();
    std::vector<char> early;
    if (round % kStartRoundEvery == 0) {
      std::this_thread::sleep_for(
          std::uniform_int_distribution<std::chrono::milliseconds::rep>(0, startup.count())(random) *
          std::chrono::milliseconds(1));
    } else {
      // Wait for the child to start logging, then give it a random while.
      early.resize(sizeof kReady);
      ASSERT_EQ(::read(pipeFds[0], early.data(), early.size()), ssize_t(sizeof kReady)) << "the child did not start";
      startup = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - forked);
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(0, kLongestLoggingMs)(random)));
    }
    ::kill(child, SIGKILL);
    bool started = false;
    for (int64_t sequence : ReadAll(pipeFds[0], std::move(early))) {
      if (sequence == kReady) {
        started = true;
      } else {
        acknowledged.insert(sequence);
      }
    }
    if (!started) ++killedWhileStarting;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;

    if (std::filesystem::exists(folder.Path("DvrData3.mdb"))) ++copiesLeftBehind;
    ASSERT_EQ(DBDllInitial(FolderText(folder).c_str(), kDatabaseName), 1) << "round " << round;
    // A copy that a kill left half-made is known for ours and gone.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("DvrData3.mdb"))) << "round " << round;
    {
      RawDatabase raw(folder.Path(kDatabaseName));
      std::multiset<int64_t> stored = StoredSequences(raw, "LOG", "IP", "EventLogID");
      stored.merge(StoredSequences(raw, "RECORDLOG", "FileURL", "RecordLogID"));
      for (int64_t sequence : acknowledged) {
        EXPECT_EQ(stored.count(sequence), 1u) << "record " << sequence << " after round " << round;
      }
    }
    DBDllClose();
    if (HasFailure()) break;
  }
  EXPECT_GT(acknowledged.size(), 0u);
  std::printf("%zu records acknowledged over %d kills, %d of them before the child was ready, %d leaving a copy\n",
              acknowledged.size(), kRounds, killedWhileStarting, copiesLeftBehind);
}

}  // namespace
}  // namespace ledgerly::testing
