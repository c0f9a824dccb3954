// Device connect (slot 8) and disconnect (slot 11): the engine fields of the
// connect block come from the device's connect facts; an unreachable or
// refusing device, an answer that is not connect facts, or a missing channel
// is refused with no callback ever; disconnect of anything is harmless.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "engine/tests/support/engine_fixture.h"
#include "engine/tests/support/test_device.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

class ConnectTest : public EngineFixture {
 protected:
  TestDevice device_;
};

TEST_F(ConnectTest, FillsTheEngineFieldsAndKeepsTheCallersNumber) {
  DvrConnectBlock block = ConnectBlockFor(device_.port());
  block.pixelFormat = 9;  // not a format: becomes the engine's default
  int number = 5;
  ASSERT_EQ(ops().connect(engine(), &number, &block, sizeof block, 0), 1);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(block.deviceType, 39);
  EXPECT_EQ(block.videoWidth, 352);
  EXPECT_EQ(block.videoHeight, 288);
  EXPECT_EQ(block.channelCount, 16);
  EXPECT_EQ(block.channelSelect, 1);
  EXPECT_STREQ(block.recordingName, "Front door");
  EXPECT_STREQ(block.deviceValueText, "0,0,0,1b");
  EXPECT_EQ(block.channels[1].cameraKind, 18);
  EXPECT_EQ(block.channels[1].ptzAddress, 3);
  EXPECT_EQ(block.pixelFormat, DVR_PIXEL_BGR24);
  auto asked = device_.RequestsTo("/cgi-bin/user/Connect.cgi?action=query");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].authorization, "Basic YWRtaW46c2VjcmV0");
  // A number outside 1..16 takes the lowest free one.
  DvrConnectBlock other = ConnectBlockFor(device_.port());
  number = 0;
  ASSERT_EQ(ops().connect(engine(), &number, &other, sizeof other, 0), 1);
  EXPECT_EQ(number, 1);
}

TEST_F(ConnectTest, RefusesWithoutEverCallingBack) {
  struct Case {
    const char* what;
    std::function<void(TestDevice&, DvrConnectBlock&)> arrange;
    int expected;
  } cases[] = {
      {"wrong password", [](TestDevice&, DvrConnectBlock& b) { std::strcpy(b.password, "nope"); }, DVR_ENGINE_REFUSED},
      {"access denied", [](TestDevice& d, DvrConnectBlock&) { d.SetAnswer("user/Connect.cgi", {200, "-1\nAccess denied\n"}); }, DVR_ENGINE_REFUSED},
      {"not connect facts", [](TestDevice& d, DvrConnectBlock&) { d.SetAnswer("user/Connect.cgi", {200, "Device.Type=39\n"}); }, DVR_ENGINE_BAD_ANSWER},
      {"unknown page", [](TestDevice& d, DvrConnectBlock&) { d.SetAnswer("user/Connect.cgi", {404, "<html>"}); }, DVR_ENGINE_BAD_ANSWER},
      {"no such channel", [](TestDevice& d, DvrConnectBlock& b) { d.SetChannels(4); b.connectOption1 = 5; }, DVR_ENGINE_NO_CHANNEL},
      {"nothing listens", [](TestDevice&, DvrConnectBlock& b) { b.httpPort = 1; }, DVR_ENGINE_UNREACHABLE},
      {"no address", [](TestDevice&, DvrConnectBlock& b) { b.address[0] = '\0'; }, DVR_ENGINE_UNREACHABLE},
  };
  for (const Case& c : cases) {
    TestDevice device;
    DvrConnectBlock block = ConnectBlockFor(device.port());
    c.arrange(device, block);
    int number = 2;
    EXPECT_EQ(ops().connect(engine(), &number, &block, sizeof block, 0), c.expected) << c.what;
    EXPECT_EQ(ops().startStream(engine(), 2), 0) << c.what;  // nothing to start
    EXPECT_EQ(block.deviceType, 0) << c.what;
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(recorder_.Errors().empty());
  EXPECT_TRUE(recorder_.Pictures().empty());
}

TEST_F(ConnectTest, TextsWithoutTerminatorsAreReadWithinTheirFields) {
  DvrConnectBlock block = ConnectBlockFor(device_.port());
  std::memset(block.password, 'p', sizeof block.password);  // runs into the address field
  int number = 3;
  EXPECT_EQ(ops().connect(engine(), &number, &block, sizeof block, 0), DVR_ENGINE_REFUSED);
  auto asked = device_.RequestsTo("/cgi-bin/user/Connect.cgi");
  ASSERT_EQ(asked.size(), 1u);
  // "admin:" and exactly 32 password bytes, nothing of the address after them.
  EXPECT_EQ(asked[0].authorization, "Basic YWRtaW46cHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHA=");
  EXPECT_EQ(ops().connect(engine(), &number, &block, sizeof block - 1, 0), 0);  // a short block is not read
}

TEST_F(ConnectTest, DisconnectOfAnythingIsHarmless) {
  EXPECT_EQ(ops().disconnect(engine(), 4), 1);   // never connected
  EXPECT_EQ(ops().disconnect(engine(), 0), 1);   // not a session number
  EXPECT_EQ(ops().disconnect(engine(), 99), 1);
  DvrConnectBlock block = ConnectBlockFor(device_.port());
  ASSERT_EQ(Connect(4, block), 1);
  EXPECT_EQ(ops().disconnect(engine(), 4), 1);
  EXPECT_EQ(ops().disconnect(engine(), 4), 1);   // twice
  EXPECT_EQ(ops().startStream(engine(), 4), 0);  // gone
}

}  // namespace
}  // namespace dvrengine::testing
