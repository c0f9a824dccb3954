// Starting and stopping a session's receiving thread.
#include "engine/src/live/live_session.h"

#include <system_error>

#include "engine/src/live/session_receiver.h"

namespace dvrengine {

LiveSession::LiveSession(SessionSetup setup, const EngineOptions& options, const CallbackTable& callbacks,
                         std::unique_ptr<RequestLine> requests)
    : setup_(std::move(setup)),
      options_(options),
      callbacks_(callbacks),
      requests_(std::move(requests)),
      control_(setup_.channel) {}

// The engine never lets the last reference go on the session's own thread
// (see LiveEngine::Disconnect), so the join here is always another thread's.
LiveSession::~LiveSession() { Stop(); }

bool LiveSession::OnOwnThread() {
  std::lock_guard lock(threadMutex_);
  return thread_.joinable() && thread_.get_id() == std::this_thread::get_id();
}

bool LiveSession::Start() {
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable() || control_.stopping()) return thread_.joinable();
  try {
    thread_ = std::thread([this] { RunSessionReceiver(setup_, options_, callbacks_, control_, stats_); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void LiveSession::Stop() {
  control_.RequestStop();
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace dvrengine
