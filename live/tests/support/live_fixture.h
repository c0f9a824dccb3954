// The fixture of the live library's tests: the library started with the fake
// engine, the test modules and a message window, and closed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dvr/onwatch.h"
#include "common/testing/message_window.h"
#include "live/tests/support/fake_engine.h"
#include "live/tests/support/test_modules.h"

namespace onwatch {
class Clock;
}

namespace onwatch::testing {

using dvr::testing::MessageWindow;
using dvr::testing::Posted;

// The login parameter block a host fills.
DvrLoginParams HostBlock(const std::string& address, const std::string& user = "admin",
                         const std::string& password = "secret", uint16_t port = 80);

// The answer text of an accepted request with the given data lines.
std::string Accepted(const std::vector<std::string>& lines);

class LiveLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A clock for the library other than the steady clock (before SetUp ends).
  virtual std::shared_ptr<Clock> MakeClock() { return nullptr; }

  // Logs in a device of the given type at address; Login's result.
  int LoginDevice(const std::string& address, uint16_t deviceType, DvrLoginParams* block = nullptr);
  // The session record.
  DvrLiveSession& Record(int session);
  // Messages posted so far with the given id.
  std::vector<Posted> MessagesWithId(UINT id);

  FakeEngine engine;
  MessageWindow window;
  std::vector<Posted> seen;  // every message taken by MessagesWithId
};

}  // namespace onwatch::testing
