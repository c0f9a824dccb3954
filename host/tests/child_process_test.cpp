// Children of dvrview: their output read line by line with every wait
// bounded, and the process reaped however it behaves.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

#include "host/src/core/child_process.h"
#include "host/src/core/host_error.h"

namespace dvrview::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(ChildProcessTest, LinesComeAsTheyArePrintedAndEveryWaitHasItsBound) {
  ChildProcess child({"/bin/sh", "-c", "echo first; printf 'second\\nthird'; exec sleep 30"});
  EXPECT_EQ(child.ReadLine(5s), "first");
  EXPECT_EQ(child.ReadLine(5s), "second");
  // "third" has no line end yet: the read gives up after its limit.
  const auto start = Clock::now();
  EXPECT_FALSE(child.ReadLine(200ms));
  EXPECT_LT(SecondsSince(start), 2.0);
  EXPECT_FALSE(child.Wait(100ms));
  EXPECT_EQ(child.Stop(), 128 + SIGTERM);
  EXPECT_EQ(child.Stop(), 128 + SIGTERM);  // reaped once, the same status after
}

TEST(ChildProcessTest, AChildThatIgnoresTheRequestToEndIsKilled) {
  ChildProcess child({"/bin/sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"});
  ASSERT_EQ(child.ReadLine(5s), "ready");
  const auto start = Clock::now();
  EXPECT_EQ(child.Stop(300ms), 128 + SIGKILL);
  EXPECT_LT(SecondsSince(start), 3.0);
}

TEST(ChildProcessTest, RunProgramGivesTheStatusAndOutputOrKillsAProgramThatTakesTooLong) {
  const FinishedProgram done = RunProgram({"/bin/sh", "-c", "echo made; exit 3"}, 5s);
  EXPECT_EQ(done.status, 3);
  EXPECT_EQ(done.output, "made\n");
  const auto start = Clock::now();
  const FinishedProgram late = RunProgram({"/bin/sh", "-c", "exec sleep 30"}, 300ms);
  EXPECT_EQ(late.status, -1);
  EXPECT_LT(SecondsSince(start), 8.0);
  // A program that is not there: the child cannot start it.
  EXPECT_EQ(RunProgram({"/nonexistent/program"}, 5s).status, 127);
}

}  // namespace
}  // namespace dvrview::testing
