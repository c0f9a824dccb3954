// dvrsim as a program: it stops with 0 on SIGTERM whatever is open, keeps its
// state file across restarts, answers broadcast searches, does no work while
// nobody watches, and explains its command line.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "sim/testing/http.h"
#include "sim/testing/sim_process.h"

namespace dvrsim::testing {
namespace {

// Runs dvrsim as a separate process and judges it from outside: by exit code, files, datagrams and
// processor time. SimProcess starts and stops it, except in the last test, which needs only exit
// codes and goes through the shell. Each test starts its own process; only the state file test
// runs two, one after the other, on the same file.
TEST(ProcessTest, StopsWithZeroWhileAStreamAndAKeptConnectionAreOpen) {
  SimProcess sim({"--type", "39"});
  auto kept = sim.Client();
  ASSERT_TRUE(kept->Get("/cgi-bin/guest/Login.cgi?"));
  std::thread watcher([&] {
    auto client = sim.Client();
    ReadStream(*client, "/stream/video?channel=1", std::chrono::milliseconds(10000), 500u << 20);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sim.Stop(), 0);
  // The limit is below the 10 seconds the watcher may read, so the stop cannot have waited for the
  // stream to finish by itself.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  // A std::thread destroyed before it is joined ends the whole test program. That is why the
  // checks after its start are EXPECT: a failing ASSERT would return past this line.
  watcher.join();
}

TEST(ProcessTest, TheStateFileKeepsWritesAcrossARestart) {
  const std::string path = "/tmp/dvrsim-state-" + std::to_string(::getpid()) + ".txt";
  // A file left by an earlier run with the same process id would give the first start old
  // settings.
  std::filesystem::remove(path);
  {
    SimProcess sim({"--type", "31", "--state", path});
    auto client = sim.Client();
    auto written = client->Get("/cgi-bin/user/Config.cgi?action=set&DVR.Camera.CH2.Title=Till");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->body, "0\nOK\n");
    // The first process must have ended before the second one reads the file.
    EXPECT_EQ(sim.Stop(), 0);
  }
  SimProcess again({"--type", "31", "--state", path});
  auto client = again.Client();
  auto read = client->Get("/cgi-bin/user/Config.cgi?action=get&category=DVR.Camera.CH2.*");
  ASSERT_TRUE(read);
  EXPECT_NE(read->body.find("DVR.Camera.CH2.Title=Till\n"), std::string::npos) << read->body;
  std::filesystem::remove(path);
}

TEST(ProcessTest, AnswersABroadcastSearchOnItsPort) {
  SimProcess sim({"--type", "40"});
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in device{};
  device.sin_family = AF_INET;
  // The search goes by UDP to the same port number that the answer names in its Port line.
  device.sin_port = htons(static_cast<uint16_t>(sim.port()));
  ::inet_pton(AF_INET, "127.0.0.1", &device.sin_addr);
  const std::string search = "DVR-SEARCH 1\n";
  ::sendto(fd, search.data(), search.size(), 0, reinterpret_cast<sockaddr*>(&device), sizeof device);
  pollfd readable{fd, POLLIN, 0};
  // Waits at most 3 seconds, so a missing answer fails here and does not block in recv for ever.
  ASSERT_EQ(::poll(&readable, 1, 3000), 1);
  char answer[512];
  const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
  ::close(fd);
  EXPECT_EQ(std::string(answer, n > 0 ? size_t(n) : 0),
            "DVR-HERE 1\nAddress=127.0.0.1\nPort=" + std::to_string(sim.port()) + "\nDevice.Type=40\nName=Office\n");
}

// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
  // Skips the first 13 fields so that the next two read are utime and stime. Fields are split at
  // white space, so the program's name, the second field, must not contain any.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 1; i <= 13 && stat >> field; ++i) {
  }
  long utime = 0, stime = 0;
  stat >> utime >> stime;
  // The kernel counts in clock ticks: at 100 ticks a second, 5 ticks are 0.05 s.
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

TEST(ProcessTest, NoPictureIsMadeWhileNobodyWatches) {
  SimProcess sim({"--type", "39"});
  {
    auto client = sim.Client();
    // Watches for a moment first, so that the test covers work stopping after a viewer leaves and
    // not only work that never began.
    ReadStream(*client, "/stream/video?channel=1", std::chrono::milliseconds(300), 50u << 20);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = CpuSeconds(sim.pid());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  // Allows 50 ms of processor time in the second measured, about 5% of one core.
  EXPECT_LT(CpuSeconds(sim.pid()) - before, 0.05);
}

TEST(ProcessTest, ExplainsItsCommandLine) {
  for (const auto& [args, code] : std::vector<std::pair<std::string, int>>{
           {"--help", 0}, {"--port", 2}, {"--bogus 1", 2}, {"--type 41", 2}, {"--size 100x100", 2}}) {
    // The arguments are left unquoted so that the shell splits "--type 41" into two.
    const std::string command = std::string(SimProgram()) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // system() returns a wait status and not the exit code: on Linux code 2 comes back as 512.
    EXPECT_EQ(WEXITSTATUS(status), code) << args;
  }
}

}  // namespace
}  // namespace dvrsim::testing
