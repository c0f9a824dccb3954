// The fixture of the write tests: devices of any type logged in through the
// fake engine, and writes checked on the exact URLs the engine receives.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "live/tests/support/live_fixture.h"

namespace onwatch::testing {

inline constexpr const char* kDeviceAddress = "10.70.0.1";
inline const std::string kBase = "http://10.70.0.1:80/cgi-bin/";

// Copies text into a fixed field, cut to fit.
template <size_t N>
void SetText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

class WriterTest : public LiveLibraryTest {
 protected:
  // Logs in a device of type at address (fill sets further engine fields of
  // the connect block); returns the session number and clears the calls.
  int LoginDevice(uint16_t type, std::function<void(DvrConnectBlock&)> fill = {},
                  const std::string& address = kDeviceAddress, int32_t channelCount = 0);

  // The device accepts each of paths (after kBase), and answers nothing else.
  void Accept(const std::vector<std::string>& paths);
  // The paths after kBase of every CGI request since the last call, in order.
  std::vector<std::string> TakePaths();

  // SetDeviceConfig(session, code, record) with the device accepting exactly
  // paths; true when it returned 1 and requested exactly paths, in order.
  ::testing::AssertionResult Writes(int session, unsigned code, void* record, const std::vector<std::string>& paths);
  // SetDeviceConfig returned 0 and nothing was requested.
  ::testing::AssertionResult RefusesUnsent(int session, unsigned code, void* record);

  // A copy of the session's kept connect block.
  DvrConnectBlock Connect(int session);
};

}  // namespace onwatch::testing
