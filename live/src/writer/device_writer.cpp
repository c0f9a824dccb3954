#include "live/src/writer/device_writer.h"

#include "live/src/cgi/cgi_request.h"
#include "live/src/cgi/cgi_response_parser.h"

namespace onwatch {

DeviceWriter::DeviceWriter(std::shared_ptr<Session> session, Engine engine)
    : session_(std::move(session)), engine_(engine), address_(session_->Address()) {
  {
    std::lock_guard lock(session_->dataLock());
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
  return CgiResponseParser::ParseStatusLine(exchange.body(), {}) >= 1 ? WriteOutcome::kAccepted
                                                                      : WriteOutcome::kRefused;
}

}  // namespace onwatch
