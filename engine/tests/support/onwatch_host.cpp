// The live library host of the integration tests.
#include "engine/tests/support/onwatch_host.h"

#include <cstring>
#include <thread>

#include "dvr/platform_testing.h"
#include "engine/tests/support/test_timeouts.h"

extern "C" {
#include <libavutil/log.h>
}

namespace dvrengine::testing {

// Drives the live library and logs the pictures it shows. SetUp ties the engine, the library and a
// window together, LoginTo yields a session number, and Run has that session's pictures delivered
// to the display callback, which files them by session under the log's mutex. A test then polls
// the log or takes window messages, each with a time limit. The log has slots 0 to 16, and a
// session number used with it must lie in that range.
int DisplayLog::Callback(void* user, const DvrDisplayRecord* record) {
  auto* entry = static_cast<std::pair<DisplayLog*, int>*>(user);
  ShownPicture shown{record->width, record->height, record->name != nullptr ? record->name : ""};
  std::lock_guard lock(entry->first->mutex_);
  entry->first->shown_[static_cast<size_t>(entry->second)].push_back(shown);
  return 0;
}

size_t DisplayLog::Count(int session) const {
  std::lock_guard lock(mutex_);
  return shown_[static_cast<size_t>(session)].size();
}

std::vector<ShownPicture> DisplayLog::Of(int session) const {
  std::lock_guard lock(mutex_);
  return shown_[static_cast<size_t>(session)];
}

namespace {
// The display callbacks' user values: the log and the session.
std::pair<DisplayLog*, int> users[17];
}  // namespace

OnwatchHost::OnwatchHost() = default;

void OnwatchHost::SetUp() {
  av_log_set_level(AV_LOG_FATAL);
  TEST_WaveOutUseFake(TRUE);
  engine_ = DvrLiveEngineCreate();
  ASSERT_NE(engine_, nullptr);
  DvrLiveEngineSetTimeouts(engine_, kTestConnectMs, kTestRequestMs);
  window_ = DvrCreateWindow();
  ASSERT_EQ(LiveDllInitial(nullptr, nullptr, engine_), 1);
  LiveRegisterMsgHwnd(window_);
}

// The library closes before the engine it was given is destroyed, and the window it posts to goes
// last.
void OnwatchHost::TearDown() {
  LiveDllClose();
  DvrLiveEngineDestroy(engine_);
  DvrDestroyWindow(window_);
}

int OnwatchHost::LoginTo(int port, const std::string& user, const std::string& password, bool statusOnly,
                         int channel, bool audio) {
  DvrLoginParams login{};
  // The struct starts zeroed and the copy stops one byte short, so a text that is too long is cut
  // but still ends in a null.
  std::strncpy(login.address, "127.0.0.1", sizeof login.address - 1);
  std::strncpy(login.userName, user.c_str(), sizeof login.userName - 1);
  std::strncpy(login.password, password.c_str(), sizeof login.password - 1);
  login.httpPort = static_cast<uint16_t>(port);
  login.statusOnly = statusOnly ? 1 : 0;
  login.connectOption1 = static_cast<uint8_t>(channel);
  login.audioWanted = audio ? 1 : 0;
  int audioNow = audio ? 1 : 0;
  return Login(0, window_, &login, &audioNow, 0xFFFF);
}

void OnwatchHost::Run(int session) {
  // The user value must be filled in before StartRun, since a picture may arrive as soon as the
  // session runs.
  users[session] = {&display_, session};
  pairs_[session] = {&DisplayLog::Callback, &users[session]};
  StartRun(static_cast<unsigned char>(session), &pairs_[session], nullptr);
}

bool OnwatchHost::WaitForMessage(UINT id, long wParam, std::chrono::milliseconds limit, MSG* found) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG msg{};
    // Messages that do not match are removed and dropped, so wait for messages in the order they
    // are expected.
    while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) {
      if (msg.message == id && (wParam < 0 || msg.wParam == static_cast<WPARAM>(wParam))) {
        if (found != nullptr) *found = msg;
        return true;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    DvrWaitMessage(window_, static_cast<DWORD>(std::min<long long>(left.count(), 50)));
  }
}

bool OnwatchHost::Eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so it gets one try even with a limit of zero.
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace dvrengine::testing
