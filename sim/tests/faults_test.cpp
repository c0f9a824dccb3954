// The admin path's faults on a running dvrsim: each does what it says, and
// the device goes on serving other clients while one is dripped to, delayed
// or dropped.
#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <thread>

#include "sim/testing/http.h"
#include "sim/testing/sim_process.h"

namespace dvrsim::testing {
namespace {

using Clock = std::chrono::steady_clock;
// General() sends this request; tests send it themselves when they need the HTTP status or must
// see that no answer came.
const char* kGeneral = "/cgi-bin/user/Config.cgi?action=get&category=General.*";

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every test gets its own dvrsim process, so a fault one test leaves switched on cannot reach the
// next.
class FaultsTest : public ::testing::Test {
 protected:
  SimProcess sim{{"--type", "40"}};
  // Must stay below sim: members are initialised in the order they are declared, and this one
  // calls sim.
  std::unique_ptr<httplib::Client> admin = sim.AdminClient();

  // A failed ASSERT leaves only this helper. The test is marked as failed but carries on with its
  // next line.
  void Admin(const std::string& target) {
    int status = 0;
    const std::string body = PostAdmin(*admin, target, &status);
    ASSERT_EQ(status, 200) << target << ": " << body;
    ASSERT_TRUE(body.starts_with("{\"ok\":true")) << body;
  }
  // Uses a new client for each call. A failed exchange gives "no answer", which then shows up as a
  // plain mismatch in the caller's comparison.
  std::string General() {
    auto client = sim.Client();
    auto answer = client->Get(kGeneral);
    return answer ? answer->body : "no answer";
  }
};

TEST_F(FaultsTest, DropEndsEveryLiveStreamAndCgiGoesOn) {
  std::vector<std::future<double>> streams;
  for (const char* target : {"/stream/video?channel=1", "/stream/audio?channel=2", "/stream/events"}) {
    // std::launch::async starts each stream at once; a deferred one would not begin before get(),
    // after the drop. The target is captured by value because the loop variable changes.
    streams.push_back(std::async(std::launch::async, [this, target] {
      auto client = sim.Client();
      const auto start = Clock::now();
      ReadStream(*client, target, std::chrono::milliseconds(8000), 200u << 20);
      return SecondsSince(start);
    }));
  }
  // Gives all three streams time to open, since the drop must count exactly 3.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  EXPECT_EQ(PostAdmin(*admin, "/admin/drop", &status), "{\"ok\":true,\"dropped\":3}");
  // The time runs from each stream's own start and so includes the 500 ms wait. The limit is well
  // below the 8 seconds given to ReadStream, so a stream that merely ran out its time would fail.
  for (auto& stream : streams) EXPECT_LT(stream.get(), 2.5) << "a dropped stream ends at once";
  EXPECT_TRUE(General().starts_with("0\nOK\n"));
}

TEST_F(FaultsTest, RefusedLoginsAndDelaysLastAsLongAsTold) {
  Admin("/admin/refuse-logins?seconds=1");
  auto client = sim.Client();
  auto refused = client->Get(kGeneral);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  EXPECT_EQ(refused->body, "401\nUnauthorized\n");
  // Waits just past the one second of refusals, so that the next login must succeed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_TRUE(General().starts_with("0\nOK\n"));

  Admin("/admin/delay?ms=400");
  auto start = Clock::now();
  EXPECT_TRUE(General().starts_with("0\nOK\n"));
  EXPECT_GE(SecondsSince(start), 0.4);
  // The admin path itself is not delayed.
  start = Clock::now();
  Admin("/admin/delay?ms=0");
  EXPECT_LT(SecondsSince(start), 0.4);
  start = Clock::now();
  EXPECT_TRUE(General().starts_with("0\nOK\n"));
  EXPECT_LT(SecondsSince(start), 0.4);
}

TEST_F(FaultsTest, MalformedAnswersComeAsManyTimesAsAskedInTheirMode) {
  const std::string normal = General();
  ASSERT_TRUE(normal.starts_with("0\nOK\nGeneral."));

  Admin("/admin/malform?mode=no-status&count=2");
  // In this mode the five characters "0\nOK\n" are missing and the body starts at "General.". With
  // count=2 two answers are spoilt and the third is whole again.
  EXPECT_EQ(General(), normal.substr(5));
  EXPECT_EQ(General(), normal.substr(5));
  EXPECT_EQ(General(), normal);

  Admin("/admin/malform?mode=huge&count=1");
  const std::string huge = General();
  // The 2 MiB, 2097152 bytes, include the normal answer, which stands at the front.
  EXPECT_EQ(huge.size(), 2u * 1024 * 1024);
  EXPECT_TRUE(huge.starts_with(normal));
  EXPECT_EQ(General(), normal);

  Admin("/admin/malform?mode=close&count=1");
  auto client = sim.Client();
  auto closed = client->Get(kGeneral);
  EXPECT_FALSE(closed) << "the connection closes halfway through";
  EXPECT_EQ(General(), normal);
}

TEST_F(FaultsTest, ADrippedAnswerComesWholeWhileOthersAreServed) {
  Admin("/admin/malform?mode=drip&count=1");
  auto client = sim.Client();
  const auto start = Clock::now();
  auto dripped = std::async(std::launch::async, [&] {
    auto answer = client->Get("/cgi-bin/supervisor/Firmware.cgi?action=get&information=version");
    return answer ? answer->body : std::string("no answer");
  });
  // Lets the dripped request arrive first. With count=1 only one answer is dripped, and General()
  // would otherwise take it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Meanwhile another client is answered at once.
  const auto other = Clock::now();
  EXPECT_TRUE(General().starts_with("0\nOK\n"));
  EXPECT_LT(SecondsSince(other), 0.5);
  const std::string body = dripped.get();
  EXPECT_TRUE(body.starts_with("0\nOK\nFirmware-Version=")) << body;
  // The bytes come at least 0.1 s apart, and n bytes have n - 1 gaps: a body of 31 bytes takes 3
  // seconds or more.
  EXPECT_GE(SecondsSince(start), (body.size() - 1) * 0.1);
}

}  // namespace
}  // namespace dvrsim::testing
