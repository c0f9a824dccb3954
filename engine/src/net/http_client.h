// One kept-alive HTTP connection to a device for CGI requests: each answer's
// body lands byte for byte in the caller's buffer, never past its capacity.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/src/net/credentials.h"
#include "engine/src/net/curl_handles.h"
#include "engine/src/net/timeouts.h"

namespace dvrengine {

struct HttpResult {
  enum Outcome {
    kAnswered,   // a whole answer arrived and fitted
    kTooLarge,   // a whole answer would not fit: the buffer holds its first bytes
    kFailed,     // no whole answer: unreachable, time-out, cut short, bad URL
  };
  Outcome outcome = kFailed;
  size_t received = 0;  // bytes written to the buffer
  long status = 0;      // the HTTP status, when an answer began
};

class HttpClient {
 public:
  HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET url (sent as given, with the wire encoding applied) with HTTP Basic
  // from credentials; the body goes to buffer.
  HttpResult Get(std::string_view url, const Credentials& credentials, std::span<char> buffer,
                 const Timeouts& timeouts);
  // The same into a string, up to limit bytes.
  HttpResult GetText(std::string_view url, const Credentials& credentials, std::string& body, size_t limit,
                     const Timeouts& timeouts);

 private:
  EasyHandle handle_;
};

}  // namespace dvrengine
