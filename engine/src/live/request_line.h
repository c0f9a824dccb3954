// A kept-alive connection for CGI requests shared by the threads that ask:
// the first takes the kept connection, one that comes while it is busy gets a
// connection of its own rather than waiting past its time-out.
#pragma once

#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "engine/src/net/http_client.h"

namespace dvrengine {

class RequestLine {
 public:
  HttpResult Get(std::string_view url, const Credentials& credentials, std::span<char> buffer,
                 const Timeouts& timeouts);
  HttpResult GetText(std::string_view url, const Credentials& credentials, std::string& body, size_t limit,
                     const Timeouts& timeouts);

 private:
  std::mutex busy_;
  HttpClient kept_;  // guarded by busy_
};

// A device command (device control, camera command, device property): true
// when the device answered it as done.
bool DeviceCommandDone(RequestLine& line, const std::string& url, const Credentials& credentials,
                       const Timeouts& timeouts);

}  // namespace dvrengine
