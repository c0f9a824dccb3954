// One connected session: its setup, its kept-alive request connection, and
// its receiving thread from stream start until the session is stopped.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "engine/src/live/callback_table.h"
#include "engine/src/live/engine_options.h"
#include "engine/src/live/request_line.h"
#include "engine/src/live/session_control.h"
#include "engine/src/live/session_setup.h"

namespace dvrengine {

class LiveSession {
 public:
  // requests: the connection the connect asked the device on, kept for the
  // session's later requests.
  LiveSession(SessionSetup setup, const EngineOptions& options, const CallbackTable& callbacks,
              std::unique_ptr<RequestLine> requests);
  ~LiveSession();  // stops
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  const SessionSetup& setup() const { return setup_; }
  RequestLine& requests() { return *requests_; }
  SessionControl& control() { return control_; }
  DvrEngineSessionStats Stats() const { return stats_.Snapshot(); }

  // Starts the receiving thread; a second start does nothing. false when no
  // thread can be had.
  bool Start();
  // Ends the receiving thread and waits for it, so that no callback of the
  // session runs afterwards. Called on the thread itself (from a callback),
  // it only asks, and the thread is joined when the session is destroyed.
  void Stop();
  // True on the session's own receiving thread (inside one of its callbacks).
  bool OnOwnThread();

 private:
  const SessionSetup setup_;
  const EngineOptions& options_;
  const CallbackTable& callbacks_;
  std::unique_ptr<RequestLine> requests_;
  SessionControl control_;
  SessionStats stats_;
  std::mutex threadMutex_;
  std::thread thread_;  // guarded by threadMutex_
};

}  // namespace dvrengine
