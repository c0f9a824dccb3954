// Viewers of a fleet logging to one server at once, as separate processes:
// every record present under an ID of its own, the IDs dense and LogID
// naming the next, also while another viewer runs maintenance; and logging
// through a restart of the server, where nothing acknowledged is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logdb/tests/support/raw_database.h"
#include "logdb/tests/support/test_server.h"

namespace ledgerly::testing {
namespace {

// A host process whose standard output is read when it is waited for.
class Host {
 public:
  explicit Host(const std::string& arguments)
      : pipe_(::popen((std::string(LEDGERLY_FLEET_HOST) + " " + arguments).c_str(), "r")) {}
  ~Host() { Wait(); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Its exit status, and every line it wrote.
  int Wait() {
    if (!pipe_) return status_;
    char line[512];
    while (std::fgets(line, sizeof line, pipe_)) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      lines_.push_back(text);
    }
    status_ = ::pclose(pipe_);
    pipe_ = nullptr;
    return status_;
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  FILE* pipe_;
  int status_ = -1;
  std::vector<std::string> lines_;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool ExitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

long long WallMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

constexpr int kWriters = 4;
constexpr int kRecordsEach = 2000;

// with a fifth viewer running full maintenance runs meanwhile, or not
class FleetLoggingTest : public ::testing::TestWithParam<bool> {};

TEST_P(FleetLoggingTest, EveryRecordUnderADenseUniqueId) {
  const bool withMaintenance = GetParam();
  const std::string server = TestServer::Shared().NewLog();
  // Rows with gaps in their IDs before the start: the maintenance runs have
  // something to renumber while the writers log.
  RawDatabase::OnServer(server).Run(
      "INSERT INTO downloadlog (ID, HostName) VALUES (10, 'before'), (20, 'before'), (30, 'before');"
      "UPDATE LogID SET DownLoadLogID = 31");
  std::vector<std::unique_ptr<Host>> hosts;
  if (withMaintenance) hosts.push_back(std::make_unique<Host>(Quoted(server) + " rearrange 4"));
  for (int w = 0; w < kWriters; ++w) {
    hosts.push_back(std::make_unique<Host>(Quoted(server) + " log w" + std::to_string(w) + " " +
                                           std::to_string(kRecordsEach) + " 4"));
  }
  for (const std::unique_ptr<Host>& host : hosts) ASSERT_TRUE(ExitedCleanly(host->Wait()));
  if (withMaintenance) {
    ASSERT_EQ(hosts[0]->lines().size(), 1u);
    EXPECT_NE(hosts[0]->lines()[0], "runs 0");
  }

  RawDatabase raw = RawDatabase::OnServer(server);
  // After a last renumbering the IDs must be 1..n whatever happened; before
  // it, without maintenance, they must be dense above the rows of the start.
  const Rows rows = raw.Rows("SELECT ID, IP FROM downloadlog ORDER BY ID");
  const size_t total = kWriters * kRecordsEach + 3;
  ASSERT_EQ(rows.size(), total);
  std::set<std::string> names;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (withMaintenance) {
      EXPECT_EQ(rows[i][0], std::to_string(i + 1)) << "row " << i;
    } else if (i >= 3) {
      EXPECT_EQ(rows[i][0], std::to_string(i - 3 + 31)) << "row " << i;
    }
    if (rows[i][1] != "NULL") names.insert(rows[i][1]);
  }
  EXPECT_EQ(names.size(), kWriters * kRecordsEach);
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kRecordsEach; i += 499) EXPECT_TRUE(names.contains("w" + std::to_string(w) + "-" + std::to_string(i)));
  }
  const std::string last = rows.back()[0];
  EXPECT_EQ(std::stoll(raw.Value("SELECT DownLoadLogID FROM LogID")), std::stoll(last) + 1);
}

INSTANTIATE_TEST_SUITE_P(Maintenance, FleetLoggingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithRearrange") : std::string("Alone");
                         });

TEST(FleetRestartTest, LoggingFailsWhileTheServerIsAwayAndComesBackWithNothingLost) {
  TestServer& testServer = TestServer::Shared();
  const std::string server = testServer.NewLog();
  std::vector<std::unique_ptr<Host>> hosts;
  for (const char* name : {"a", "b"}) hosts.push_back(std::make_unique<Host>(Quoted(server) + " probe " + name + " 7"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const long long stopped = WallMilliseconds();
  testServer.StopAbruptly();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  testServer.Start();
  const long long back = WallMilliseconds();

  std::set<std::string> acknowledged;
  for (const std::unique_ptr<Host>& host : hosts) {
    ASSERT_TRUE(ExitedCleanly(host->Wait()));
    bool failedWhileAway = false;
    long long lastFailure = 0;
    long long lastSuccess = 0;
    for (const std::string& line : host->lines()) {
      std::istringstream words(line);
      std::string outcome, name;
      long long at = 0;
      words >> outcome >> at >> name;
      if (outcome == "ok") {
        acknowledged.insert(name);
        lastSuccess = at;
      } else {
        lastFailure = at;
        failedWhileAway = failedWhileAway || (at > stopped && at < back);
      }
    }
    EXPECT_TRUE(failedWhileAway);
    EXPECT_LT(lastFailure, back + 1000) << "still failing a second after the server's return";
    EXPECT_GT(lastSuccess, back + 1000) << "logging did not come back";
  }
  std::set<std::string> stored;
  for (const std::vector<std::string>& row : RawDatabase::OnServer(server).Rows("SELECT IP FROM LOG")) stored.insert(row[0]);
  for (const std::string& name : acknowledged) EXPECT_TRUE(stored.contains(name)) << name << " lost";
  EXPECT_GT(acknowledged.size(), 20u);
}

}  // namespace
}  // namespace ledgerly::testing
