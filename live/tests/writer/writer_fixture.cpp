// The fixture of the write tests.
#include "live/tests/writer/writer_fixture.h"

namespace onwatch::testing {

// Drives configuration writes against a fake engine and compares the requests it records with the
// paths a test expects. A test first logs a device in, which registers it with the engine and then
// clears the recorded calls, so login traffic is not counted. The returned session number goes
// into the write checks, which clear the record, write once and drain it again.
int WriterTest::LoginDevice(uint16_t type, std::function<void(DvrConnectBlock&)> fill, const std::string& address,
                            int32_t channelCount) {
  FakeDevice device;
  device.deviceType = type;
  device.channelCount = channelCount;
  device.fill = std::move(fill);
  engine.SetDevice(address, device);
  DvrLoginParams block = HostBlock(address);
  const int session = Login(0, nullptr, &block, nullptr, 0);
  engine.ClearCalls();
  return session;
}

void WriterTest::Accept(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) engine.SetAnswer(kBase + path, Accepted({}));
}

std::vector<std::string> WriterTest::TakePaths() {
  std::vector<std::string> paths;
  for (const std::string& url : engine.RequestedUrls()) {
    // Matches the base only at position 0. A URL for another host or port stays whole, so it shows
    // in a failure message and cannot equal a bare path.
    paths.push_back(url.rfind(kBase, 0) == 0 ? url.substr(kBase.size()) : url);
  }
  engine.ClearCalls();
  return paths;
}

::testing::AssertionResult WriterTest::Writes(int session, unsigned code, void* record,
                                              const std::vector<std::string>& paths) {
  Accept(paths);
  engine.ClearCalls();
  const int result = SetDeviceConfig(session, code, record);
  const std::vector<std::string> sent = TakePaths();
  // Vector equality also covers order and count: sending a, a when only a is expected fails,
  // although both requests are answered.
  if (result == 1 && sent == paths) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "code " << code << " returned " << result << "; sent:";
  for (const std::string& path : sent) failure << "\n  " << path;
  failure << "\nexpected:";
  for (const std::string& path : paths) failure << "\n  " << path;
  return failure;
}

::testing::AssertionResult WriterTest::RefusesUnsent(int session, unsigned code, void* record) {
  engine.ClearCalls();
  const int result = SetDeviceConfig(session, code, record);
  const std::vector<std::string> sent = TakePaths();
  // The result alone is not enough, since a request could have gone out before the 0.
  if (result == 0 && sent.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "code " << code << " returned " << result << "; sent:";
  for (const std::string& path : sent) failure << "\n  " << path;
  return failure;
}

DvrConnectBlock WriterTest::Connect(int session) {
  DvrConnectBlock block{};
  // EXPECT_EQ does not stop the test, so on failure the caller still receives the block.
  EXPECT_EQ(GetLoginGetParams(static_cast<unsigned char>(session), &block), 1);
  return block;
}

}  // namespace onwatch::testing
