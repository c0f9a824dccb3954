// The session side of a device write: what the write codes read of their
// session, taken once under the session's data lock when the write begins,
// and the common path of a write request (the session's base URL and
// credentials, one CGI request with a 1024-byte answer, the answer's framing).
//
// What a write reads of the session besides that, and the session updates
// after a successful write, are made under the session's data lock (the lock
// that guards the login block, the kept connect block and the device block).
// The writer also carries the library state down to the writes that need it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "live/src/state/engine.h"
#include "live/src/state/session.h"

namespace onwatch {

class LibraryState;

// The request path of the writes that set configuration keys.
inline constexpr const char* kConfigSet = "user/Config.cgi?action=set";

enum class WriteOutcome {
  kNotAnswered,  // the engine's CGI request did not answer 1
  kRefused,      // answered, but the framing was not "0" and "OK"
  kAccepted,
};

class DeviceWriter {
 public:
  static constexpr size_t kAnswerCapacity = 1024;

  // A write to session through the library's current engine.
  DeviceWriter(LibraryState& state, std::shared_ptr<Session> session);

  LibraryState& state() const { return state_; }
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

 private:
  LibraryState& state_;
  std::shared_ptr<Session> session_;
  Engine engine_;
  SessionAddress address_;
  std::optional<DvrConnectBlock> connect_;
  std::string baseUrl_;
  std::string credentials_;
};

}  // namespace onwatch
