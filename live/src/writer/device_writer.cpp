// The session side of a device write and its one CGI request.
#include "live/src/writer/device_writer.h"

#include "live/src/cgi/answer_framing.h"
#include "live/src/cgi/cgi_request.h"
#include "live/src/state/library_state.h"

namespace onwatch {

DeviceWriter::DeviceWriter(LibraryState& state, std::shared_ptr<Session> session)
    : state_(state), session_(std::move(session)), engine_(state.CurrentEngine()), address_(session_->Address()) {
  {
    dvr::MutexLock lock(session_->dataLock());
    if (const DvrConnectBlock* kept = session_->keptConnect()) connect_ = *kept;
  }
  baseUrl_ = DeviceBaseUrl(address_.address, address_.port);
  credentials_ = Credentials(address_.userName, address_.password);
}

WriteOutcome DeviceWriter::SendPath(std::string_view path) const {
  std::string url = baseUrl_;
  url.append(path);
  return SendUrl(url);
}

WriteOutcome DeviceWriter::SendUrl(const std::string& url) const {
  CgiExchange exchange(kAnswerCapacity);
  if (exchange.Request(engine_, number(), credentials_, url) != 1) return WriteOutcome::kNotAnswered;
  // A write carries no record, so only the answer's framing counts. It is
  // judged by the framing alone rather than by dispatching on the URL: a
  // written value may itself hold a parameter name such as "category", which
  // would otherwise send the answer to a record parser and refuse a write the
  // device accepted.
  return ParseStatusLine(exchange.body(), {}) >= 1 ? WriteOutcome::kAccepted : WriteOutcome::kRefused;
}

}  // namespace onwatch
