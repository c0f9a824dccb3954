// CGI requests over a session's kept-alive connection.
#include "engine/src/live/request_line.h"

#include "engine/src/util/device_answer.h"

namespace dvrengine {

// Sends a request over the kept client if busy_ is free at that moment, and otherwise over a
// client local to the call. A lock once taken is held until the request returns, which keeps kept_
// to one thread at a time. DeviceCommandDone goes through the text form and so follows the same
// path.
HttpResult RequestLine::Get(std::string_view url, const Credentials& credentials, std::span<char> buffer,
                            const Timeouts& timeouts) {
  std::unique_lock lock(busy_, std::try_to_lock);
  if (lock.owns_lock()) return kept_.Get(url, credentials, buffer, timeouts);
  HttpClient own;
  return own.Get(url, credentials, buffer, timeouts);
}

HttpResult RequestLine::GetText(std::string_view url, const Credentials& credentials, std::string& body, size_t limit,
                                const Timeouts& timeouts) {
  std::unique_lock lock(busy_, std::try_to_lock);
  if (lock.owns_lock()) return kept_.GetText(url, credentials, body, limit, timeouts);
  HttpClient own;
  return own.GetText(url, credentials, body, limit, timeouts);
}

bool DeviceCommandDone(RequestLine& line, const std::string& url, const Credentials& credentials,
                       const Timeouts& timeouts) {
  std::string body;
  HttpResult result = line.GetText(url, credentials, body, 4096, timeouts);
  // An answer alone is not enough: the body, read with a limit of 4096, must also pass
  // IsDoneAnswer.
  return result.outcome == HttpResult::kAnswered && IsDoneAnswer(body);
}

}  // namespace dvrengine
