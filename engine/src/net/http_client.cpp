// CGI requests over a kept-alive libcurl easy handle.
#include "engine/src/net/http_client.h"

#include <algorithm>
#include <cstring>

#include "engine/src/util/wire_url.h"

namespace dvrengine {

namespace {

// Runs GET requests one after another on a single easy handle, so that the connection can be
// reused. Get collects the body in a fixed buffer through WriteBody; Fetch passes it on piece by
// piece through WriteStream, while StreamProgress asks whether to stop. Both set the handle up
// with Prepare, perform, and clear it with Finish. Options stay on the handle between requests, so
// whatever Fetch alone sets it must also undo.
struct Sink {
  std::span<char> buffer;
  size_t received = 0;
  bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const size_t bytes = size * count;
  const size_t room = sink.buffer.size() - sink.received;
  // With 8 of 10 bytes filled and 5 arriving, 2 are kept and the overflow is marked.
  const size_t kept = std::min(bytes, room);
  std::memcpy(sink.buffer.data() + sink.received, data, kept);
  sink.received += kept;
  if (kept < bytes) {
    // Stops the transfer: an answer that does not fit is not taken.
    sink.overflow = true;
    // Any count other than the one offered makes libcurl end with CURLE_WRITE_ERROR.
    return 0;
  }
  return bytes;
}

// Holds references to Fetch's own arguments, which outlive the transfer because curl_easy_perform
// returns only when it is over.
struct Stream {
  CURL* handle;
  const HttpClient::BodySink& sink;
  const HttpClient::StopQuestion& stop;
  bool stopped = false;
};

size_t WriteStream(char* data, size_t size, size_t count, void* user) {
  Stream& stream = *static_cast<Stream*>(user);
  const size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(stream.handle, CURLINFO_RESPONSE_CODE, &status);
  // Claiming the bytes as taken lets the transfer run to its end, so a 404 comes out as kAnswered
  // with status 404.
  if (status < 200 || status > 299) return bytes;  // a refusal's text: its status tells
  if (stream.sink(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), bytes))) return bytes;
  // libcurl reports an error for a wanted end too; this flag lets Fetch tell it from a failure.
  stream.stopped = true;
  return 0;
}

// libcurl calls this also while no data arrives, so a silent transfer can be stopped. An empty
// stop function never stops it; a non-zero return aborts.
int StreamProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Stream& stream = *static_cast<Stream*>(user);
  if (!stream.stop || !stream.stop()) return 0;
  stream.stopped = true;
  return 1;
}

}  // namespace

HttpClient::HttpClient() : handle_(NewDeviceEasyHandle()) {}

// libcurl copies string options, so the texts need not outlive this call. The caller must have
// checked that the handle exists.
void HttpClient::Prepare(const std::string& wireUrl, const Credentials& credentials, const Timeouts& timeouts) {
  CURL* h = handle_.get();
  curl_easy_setopt(h, CURLOPT_URL, wireUrl.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(h, CURLOPT_USERNAME, credentials.user.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, credentials.password.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
}

void HttpClient::Finish() {
  // The handle keeps no pointer to the credentials or a sink past the call.
  CURL* h = handle_.get();
  curl_easy_setopt(h, CURLOPT_USERNAME, "");
  curl_easy_setopt(h, CURLOPT_PASSWORD, "");
  curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
}

HttpResult HttpClient::Get(std::string_view url, const Credentials& credentials, std::span<char> buffer,
                           const Timeouts& timeouts) {
  HttpResult result;
  if (!handle_) return result;
  CURL* h = handle_.get();
  const std::string wireUrl = EncodeForWire(url);
  Sink sink{buffer};
  Prepare(wireUrl, credentials, timeouts);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeouts.requestMs);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(h);
  Finish();
  // Read whatever the outcome, so a body that was too large or cut short still has its status; 0
  // means no answer came.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  result.received = sink.received;
  if (code == CURLE_OK) {
    result.outcome = HttpResult::kAnswered;
  } else if (code == CURLE_WRITE_ERROR && sink.overflow) {
    result.outcome = HttpResult::kTooLarge;
  }
  return result;
}

HttpResult HttpClient::Fetch(std::string_view url, const Credentials& credentials, const Timeouts& timeouts,
                             const BodySink& sink, const StopQuestion& stop, std::string_view range) {
  HttpResult result;
  if (!handle_) return result;
  CURL* h = handle_.get();
  const std::string wireUrl = EncodeForWire(url);
  const std::string rangeText(range);
  Stream stream{h, sink, stop};
  Prepare(wireUrl, credentials, timeouts);
  // A long answer is bounded by its silence, not by its length.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 0L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // libcurl counts whole seconds here, so the time is rounded up: 1500 ms becomes 2 s. At least 1,
  // since 0 would switch the limit off.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeouts.requestMs + 999) / 1000));
  curl_easy_setopt(h, CURLOPT_RANGE, rangeText.empty() ? nullptr : rangeText.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteStream);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &stream);
  // libcurl calls the progress function only when NOPROGRESS is 0.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &StreamProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stream);
  const CURLcode code = curl_easy_perform(h);
  Finish();
  // Get shares this handle and sets none of these: a range left behind would cut its next answer,
  // and the progress data would point to a dead local.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
  curl_easy_setopt(h, CURLOPT_RANGE, nullptr);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 0L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 0L);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  // The bytes went to the sink uncounted, so received stays 0 for a Fetch.
  if (code == CURLE_OK) {
    result.outcome = HttpResult::kAnswered;
  } else if (stream.stopped) {
    result.outcome = HttpResult::kStopped;
  }
  return result;
}

HttpResult HttpClient::GetText(std::string_view url, const Credentials& credentials, std::string& body, size_t limit,
                               const Timeouts& timeouts) {
  // The string takes its full limit first to serve as the buffer, then shrinks to what came. After
  // a failure it holds the part received.
  body.assign(limit, '\0');
  HttpResult result = Get(url, credentials, body, timeouts);
  body.resize(result.received);
  return result;
}

}  // namespace dvrengine
