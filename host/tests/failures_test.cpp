// dvrview when things go wrong: a device that is not there, a wrong
// password, a missing library or export, a wrong command line, an
// interrupt. Each gives a clear message and a non-zero exit within a few
// seconds - never a hang, a crash, or a child left running.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "common/testing/temp_folder.h"
#include "host/tests/support/dvrview_program.h"
#include "sim/testing/sim_process.h"

namespace dvrview::testing {
namespace {

using dvr::testing::TempFolder;
using dvrsim::testing::kPassword;
using dvrsim::testing::SimProcess;
using namespace std::chrono_literals;

// Failed, by itself and not by a signal, with the message on standard error.
void ExpectCleanFailure(const ProgramRun& run, int status, const std::string& message, double seconds = 10) {
  // Both output streams go into the message, since a wrong status says little without the text
  // that led to it.
  EXPECT_EQ(run.status, status) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, message)) << "expected \"" << message << "\" in: " << run.err;
  // The time limit makes a slow exit fail even when the status and message are right; callers that
  // pass no limit get 10 seconds.
  EXPECT_LT(run.seconds, seconds);
}

TEST(DvrviewFailureTest, ADeviceThatIsNotThereOrRefusesThePasswordIsNamed) {
  SimProcess sim({"--type", "2", "--size", "176x144"});
  const std::string device = "127.0.0.1:" + std::to_string(sim.port());
  // A port nobody listens on: the one the simulator had, once it is stopped.
  SimProcess gone({"--type", "2", "--size", "176x144"});
  // The port is read while the simulator still runs; once Stop returns, the address is one that
  // nobody listens on.
  const std::string nobody = "127.0.0.1:" + std::to_string(gone.port());
  gone.Stop();
  // The password "x" plays no part here, because the connection fails before anything could check
  // it.
  ExpectCleanFailure(RunDvrview({"live", nobody, "-p", "x"}), 1, "cannot reach " + nobody);
  ExpectCleanFailure(RunDvrview({"config", "get", device, "-p", "wrong"}), 1, device + " refused the user name or password");
  // An unknown user with the right password gets the same words as a known user with a wrong one,
  // so the message does not tell which was at fault.
  ExpectCleanFailure(RunDvrview({"live", device, "-u", "nobody", "-p", kPassword}), 1, "refused the user name or password");
  // The right password is needed here, so that the channel is the only thing left to refuse.
  ExpectCleanFailure(RunDvrview({"live", device, "-p", kPassword, "--channels", "2"}), 1, device + " has no channel 2");
  // This password has 39 bytes, 8 over the limit.
  ExpectCleanFailure(RunDvrview({"live", device, "-p", "a-password-longer-than-thirty-one-bytes"}), 1,
                     "the password is longer than 31 bytes");
}

TEST(DvrviewFailureTest, AMissingLibraryOrExportIsNamed) {
  const std::filesystem::path built = std::filesystem::path(DvrviewProgram()).parent_path() / "../lib";
  TempFolder empty, partial, fake;
  // Everything but libCapturo.so is linked in, so that is the one name the message can give.
  // canonical makes each target absolute, as a relative one would be looked up from the temporary
  // folder, and it throws if a library was not built.
  for (const char* name : {"libdvrplatform.so", "libLedgerly.so", "libdvrengine.so", "libOnwatch.so", "libRewindor.so"}) {
    std::filesystem::create_symlink(std::filesystem::canonical(built / name), partial.Path(name));
  }
  for (const char* name : {"libdvrplatform.so", "libLedgerly.so", "libCapturo.so", "libdvrengine.so", "libRewindor.so"}) {
    std::filesystem::create_symlink(std::filesystem::canonical(built / name), fake.Path(name));
  }
  // Only libOnwatch.so is replaced. The fake exports LiveDllInitial alone, so the file loads and
  // the failure comes from looking up LiveDllClose.
  std::filesystem::create_symlink(FAKE_ONWATCH_LIBRARY, fake.Path("libOnwatch.so"));
  struct Case {
    std::string folder;
    std::string message;
  } cases[] = {
      {empty.Path(""), "cannot load libdvrplatform.so from "},
      {partial.Path(""), "cannot load libCapturo.so from "},
      {fake.Path(""), "libOnwatch.so has no export LiveDllClose"},
  };
  for (const Case& c : cases) {
    // Neither the device nor the database exists, yet the library is what must be named: loading
    // comes before either is used.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"live", "127.0.0.1:1", "-p", "x"}, std::vector<std::string>{"log", "--db", "x.mdb"}}) {
      // --lib-dir belongs to dvrview itself, so it stands before the subcommand.
      std::vector<std::string> args = {"--lib-dir", c.folder};
      args.insert(args.end(), command.begin(), command.end());
      ExpectCleanFailure(RunDvrview(args), 1, c.message);
    }
  }
}

TEST(DvrviewFailureTest, AWrongCommandLineIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "A subcommand is required"},
      {{"frobnicate"}, "A subcommand is required"},
      {{"live"}, "device is required"},
      {{"live", "no-port-here"}, "is not ADDRESS:PORT"},
      {{"live", "127.0.0.1:80", "--channels", "17"}, "--channels"},
      {{"record", "127.0.0.1:80", "/tmp/x"}, "--seconds is required"},
      {{"ptz", "move", "127.0.0.1:80", "spin"}, "spin"},
      {{"log"}, "--db is required"},
  };
  // Status 2 sets a wrong command line apart from the 1 of a run that failed. Each message is only
  // a fragment to be found in standard error.
  for (const Case& c : cases) ExpectCleanFailure(RunDvrview(c.args), 2, c.message);
}

TEST(DvrviewFailureTest, AnInterruptEndsTheRunAndStopsTheSimulatorItStarted) {
  TempFolder folder;
  // The 2.5 seconds give the demo time to start its simulator and print the process number that is
  // read below.
  const ProgramRun demo = RunDvrviewAndSignal({"demo", "--folder", folder.Path("demo")}, SIGINT, 2500ms);
  // 130 is 128 + 2, the number of SIGINT.
  EXPECT_EQ(demo.status, 130) << demo.out << demo.err;
  EXPECT_LT(demo.seconds, 15);
  std::smatch match;
  // An ASSERT, because match[1] is used below and holds nothing without a match.
  ASSERT_TRUE(std::regex_search(demo.out, match, std::regex("dvrsim \\(process ([0-9]+)\\)"))) << demo.out;
  EXPECT_TRUE(Contains(demo.out, "simulator stopped (exit status 0)")) << demo.out;
  EXPECT_FALSE(ProcessExists(std::stoi(match[1].str())));

  SimProcess sim({"--type", "2", "--size", "176x144"});
  // With 60 seconds asked for, only the signal can end this run within the 10 second limit.
  const ProgramRun live =
      RunDvrviewAndSignal({"live", "127.0.0.1:" + std::to_string(sim.port()), "-p", kPassword, "--seconds", "60"},
                          SIGTERM, 1500ms);
  // SIGTERM gives 130 too, not 128 + 15 = 143: both signals count as an interrupt.
  EXPECT_EQ(live.status, 130) << live.out << live.err;
  EXPECT_LT(live.seconds, 10);
}

}  // namespace
}  // namespace dvrview::testing
