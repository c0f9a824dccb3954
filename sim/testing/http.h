// For tests and benchmarks: what they read from a running device: part by part of an MJPEG stream,
// the bytes of a stream for a while, and answers to admin actions.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace httplib {
class Client;
}

namespace dvrsim::testing {

struct MjpegPart {
  std::string deviceTime;  // the X-Device-Time header
  std::string jpeg;
};

// The parts of a multipart/x-mixed-replace body, in order; a part cut off at
// the end is left out.
std::vector<MjpegPart> SplitParts(const std::string& body);

// The body of a streaming GET for at most `wait` or until `enough` bytes came;
// `status` is its HTTP status (0 when there was no answer).
std::string ReadStream(httplib::Client& client, const std::string& target, std::chrono::milliseconds wait,
                       size_t enough, int* status = nullptr);

// A POST with an empty body: the admin path's actions.
std::string PostAdmin(httplib::Client& admin, const std::string& target, int* status = nullptr);

}  // namespace dvrsim::testing
