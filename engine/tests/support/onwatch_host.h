// A host of the live library for integration tests: libOnwatch.so with this
// engine, a message window, and a display callback that keeps what it was
// shown; sessions logged in to a dvrsim on loopback.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dvr/engine.h"
#include "dvr/onwatch.h"
#include "dvr/platform.h"

namespace dvrengine::testing {

struct ShownPicture {
  int width = 0;
  int height = 0;
  std::string name;
};

// What the display callbacks were handed, per session (user value = session).
class DisplayLog {
 public:
  static int Callback(void* user, const DvrDisplayRecord* record);
  size_t Count(int session) const;
  std::vector<ShownPicture> Of(int session) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<ShownPicture>> shown_ = std::vector<std::vector<ShownPicture>>(17);
};

class OnwatchHost : public ::testing::Test {
 protected:
  OnwatchHost();
  void SetUp() override;
  void TearDown() override;

  // Logs in to a device on loopback; the session number, or Login's failure.
  int LoginTo(int port, const std::string& user, const std::string& password, bool statusOnly = false,
              int channel = 0, bool audio = false);
  // StartRun with the display log's callback.
  void Run(int session);
  // Takes messages until one with this id (and wParam, unless -1) came, up to limit.
  bool WaitForMessage(UINT id, long wParam, std::chrono::milliseconds limit, MSG* found = nullptr);
  // Waits until pred holds, checking every 20 ms.
  static bool Eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit);

  DvrLiveEngine* engine_ = nullptr;
  HWND window_ = nullptr;
  DisplayLog display_;
  DvrCallbackPair pairs_[17]{};
};

}  // namespace dvrengine::testing
