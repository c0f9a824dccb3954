// The live tests' fixture and host block.
#include "live/tests/support/live_fixture.h"

#include <cstring>

#include "live/src/state/clock.h"

namespace onwatch::testing {

// Starts the library around each test with the fake engine, the test modules and a message window,
// and closes it afterwards. Tests then script a device, log in with a host block and look at
// session records and posted messages. The host block starts zeroed and each text is copied one
// byte short of its field, so long texts are cut and stay terminated.
DvrLoginParams HostBlock(const std::string& address, const std::string& user, const std::string& password,
                         uint16_t port) {
  DvrLoginParams block{};
  std::strncpy(block.address, address.c_str(), sizeof block.address - 1);
  std::strncpy(block.userName, user.c_str(), sizeof block.userName - 1);
  std::strncpy(block.password, password.c_str(), sizeof block.password - 1);
  block.httpPort = port;
  return block;
}

std::string Accepted(const std::vector<std::string>& lines) {
  std::string text = "0\nOK\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void LiveLibraryTest::SetUp() {
  // Drops records left over from earlier tests.
  TakeLedgerRecords();
  TakeRecorderCalls();
  // Set before the library starts, so that its start already runs on this clock.
  onwatch::testing::SetClock(MakeClock());
  ASSERT_EQ(LiveDllInitial(TestLedgerModule(), TestRecorderModule(), engine.com()), 1);
  LiveRegisterMsgHwnd(window.hwnd());
}

void LiveLibraryTest::TearDown() {
  LiveDllClose();
  onwatch::testing::SetClock(nullptr);
}

int LiveLibraryTest::LoginDevice(const std::string& address, uint16_t deviceType, DvrLoginParams* block) {
  FakeDevice device;
  device.deviceType = deviceType;
  // The device must be known before Login, because the engine fills the block while connecting. A
  // block passed in needs the same address to find it.
  engine.SetDevice(address, device);
  DvrLoginParams own = HostBlock(address);
  return Login(0, nullptr, block ? block : &own, nullptr, 0);
}

DvrLiveSession& LiveLibraryTest::Record(int session) {
  DvrLiveSession* record = GetLoginParams(static_cast<unsigned char>(session));
  // Throws instead of returning a null reference.
  if (record == nullptr) throw std::runtime_error("no session " + std::to_string(session));
  return *record;
}

std::vector<Posted> LiveLibraryTest::MessagesWithId(UINT id) {
  // Taking empties the window, so messages with other ids are kept in seen for later questions.
  // Repeated calls return earlier matches again.
  for (const Posted& msg : window.Take()) seen.push_back(msg);
  std::vector<Posted> selected;
  for (const Posted& msg : seen) {
    if (msg.message == id) selected.push_back(msg);
  }
  return selected;
}

}  // namespace onwatch::testing
