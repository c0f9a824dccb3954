// A request to the device and the answer it gives, as plain values: what the
// HTTP server hands in and sends back, and what tests and the fuzz target use
// without any socket.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/src/device/recording_entry.h"
#include "sim/src/device/stream_registry.h"

namespace dvrsim {

struct Request {
  std::string method = "GET";
  std::string target;         // path and query exactly as sent
  std::string body;
  std::string authorization;  // the Authorization header, empty when none was sent
  std::string remoteAddress = "127.0.0.1";
  int remotePort = 0;
};

struct Answer {
  int httpStatus = 200;
  std::string contentType = "text/plain";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // A live stream: the server writes it (kind and channel) after this answer's headers.
  StreamKind stream = StreamKind::kNone;
  int channel = 0;
  std::string user;            // who asked, for the stream registry
  bool deviceAnswer = false;   // an answer of a CGI page: the malformed-answer faults apply to it
  // A file of a recording on the device's disk: the server sends it as the body.
  std::optional<RecordingFetch> fetch;
};

}  // namespace dvrsim
