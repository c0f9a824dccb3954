/*
 * Reads a device's answers through an httplib client and cuts recorded MJPEG bodies into pictures.
 * A test typically collects bytes with ReadStream and hands them to SplitParts, while PostAdmin
 * triggers actions over a separate request.
 */
#include "sim/testing/http.h"

#include <httplib.h>

namespace dvrsim::testing {

std::vector<MjpegPart> SplitParts(const std::string& body) {
  std::vector<MjpegPart> parts;
  size_t at = 0;
  while ((at = body.find("--dvrframe\r\n", at)) != std::string::npos) {
    const size_t headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string::npos) break;
    const std::string headers = body.substr(at, headersEnd - at);
    const size_t lengthAt = headers.find("Content-Length: ");
    const size_t timeAt = headers.find("X-Device-Time: ");
    if (lengthAt == std::string::npos || timeAt == std::string::npos) break;
    const size_t length = std::stoul(headers.substr(lengthAt + 16));
    const size_t start = headersEnd + 4;
    // The recording stopped in the middle of this picture, so it is left out.
    if (start + length > body.size()) break;
    // The time may be the last header, with no line end after it in headers; the count is then
    // still large enough for substr to take the rest.
    parts.push_back({headers.substr(timeAt + 15, headers.find("\r\n", timeAt) - timeAt - 15), body.substr(start, length)});
    // Jumping over the JPEG by its length keeps bytes inside it from being taken for a boundary.
    at = start + length;
  }
  return parts;
}

std::string ReadStream(httplib::Client& client, const std::string& target, std::chrono::milliseconds wait,
                       size_t enough, int* status) {
  std::string body;
  const auto until = std::chrono::steady_clock::now() + wait;
  auto result = client.Get(
      target.c_str(),
      [&](const httplib::Response& response) {
        if (status) *status = response.status;
        return true;
      },
      [&](const char* data, size_t length) {
        body.append(data, length);
        // Both limits are checked after the chunk is stored, so the body can be longer than
        // enough.
        return body.size() < enough && std::chrono::steady_clock::now() < until;
      });
  // Returning false above makes the library report Canceled, which is the normal end here and
  // keeps the status already received. Other errors count as no answer.
  if (status && !result && result.error() != httplib::Error::Canceled) *status = 0;
  return body;
}

std::string PostAdmin(httplib::Client& admin, const std::string& target, int* status) {
  auto result = admin.Post(target.c_str(), "", "text/plain");
  // A failed request gives status 0 and an empty body.
  if (status) *status = result ? result->status : 0;
  return result ? result->body : "";
}

}  // namespace dvrsim::testing
