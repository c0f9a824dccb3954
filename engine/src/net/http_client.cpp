// CGI requests over a kept-alive libcurl easy handle.
#include "engine/src/net/http_client.h"

#include <algorithm>
#include <cstring>

#include "engine/src/util/wire_url.h"

namespace dvrengine {

namespace {

struct Sink {
  std::span<char> buffer;
  size_t received = 0;
  bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const size_t bytes = size * count;
  const size_t room = sink.buffer.size() - sink.received;
  const size_t kept = std::min(bytes, room);
  std::memcpy(sink.buffer.data() + sink.received, data, kept);
  sink.received += kept;
  if (kept < bytes) {
    // Stops the transfer: an answer that does not fit is not taken.
    sink.overflow = true;
    return 0;
  }
  return bytes;
}

}  // namespace

HttpClient::HttpClient() : handle_(NewDeviceEasyHandle()) {}

HttpResult HttpClient::Get(std::string_view url, const Credentials& credentials, std::span<char> buffer,
                           const Timeouts& timeouts) {
  HttpResult result;
  if (!handle_) return result;
  CURL* h = handle_.get();
  const std::string wireUrl = EncodeForWire(url);
  Sink sink{buffer};
  curl_easy_setopt(h, CURLOPT_URL, wireUrl.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(h, CURLOPT_USERNAME, credentials.user.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, credentials.password.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeouts.requestMs);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(h);
  // The handle keeps no pointer to the credentials or the sink past the call.
  curl_easy_setopt(h, CURLOPT_USERNAME, "");
  curl_easy_setopt(h, CURLOPT_PASSWORD, "");
  curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  result.received = sink.received;
  if (code == CURLE_OK) {
    result.outcome = HttpResult::kAnswered;
  } else if (code == CURLE_WRITE_ERROR && sink.overflow) {
    result.outcome = HttpResult::kTooLarge;
  }
  return result;
}

HttpResult HttpClient::GetText(std::string_view url, const Credentials& credentials, std::string& body, size_t limit,
                               const Timeouts& timeouts) {
  body.assign(limit, '\0');
  HttpResult result = Get(url, credentials, body, timeouts);
  body.resize(result.received);
  return result;
}

}  // namespace dvrengine
