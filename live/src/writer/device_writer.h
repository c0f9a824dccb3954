// The session side of a device write: what the write codes read of their
// session, taken once under the session's data lock when the write begins,
// and the common path of a write request (the session's base URL and
// credentials, one CGI request with a 1024-byte answer, the answer's framing).
//
// What a write reads of the session besides that, and the session updates
// after a successful write, go through WithData(), which holds the session's
// data lock (the lock that guards the login block, the kept connect block
// and the device block).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "live/src/state/engine.h"
#include "live/src/state/session.h"

namespace onwatch {

enum class WriteOutcome {
  kNotAnswered,  // the engine's CGI request did not answer 1
  kRefused,      // answered, but the framing was not "0" and "OK"
  kAccepted,
};

class DeviceWriter {
 public:
  static constexpr size_t kAnswerCapacity = 1024;

  DeviceWriter(std::shared_ptr<Session> session, Engine engine);

  Session& session() const { return *session_; }
  int number() const { return session_->number(); }
  const Engine& engine() const { return engine_; }
  // Address, port, credentials and device type as the write began.
  const SessionAddress& address() const { return address_; }
  unsigned deviceType() const { return address_.deviceType; }
  // The kept connect block as the write began; nullptr when the session has none.
  const DvrConnectBlock* connect() const { return connect_ ? &*connect_ : nullptr; }
  // "http://<address>:<port>/cgi-bin/"
  const std::string& baseUrl() const { return baseUrl_; }
  const std::string& credentials() const { return credentials_; }

  // The base URL followed by path, with the session's credentials.
  WriteOutcome SendPath(std::string_view path) const;
  // A whole URL with the session's credentials.
  WriteOutcome SendUrl(const std::string& url) const;
  bool Write(std::string_view path) const { return SendPath(path) == WriteOutcome::kAccepted; }

  // Runs f(session) under the session's data lock.
  template <typename F>
  auto WithData(F&& f) const {
    std::lock_guard lock(session_->dataLock());
    return f(*session_);
  }

 private:
  std::shared_ptr<Session> session_;
  Engine engine_;
  SessionAddress address_;
  std::optional<DvrConnectBlock> connect_;
  std::string baseUrl_;
  std::string credentials_;
};

}  // namespace onwatch
