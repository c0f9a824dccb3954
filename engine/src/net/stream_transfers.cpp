// Streams on a libcurl multi handle.
#include "engine/src/net/stream_transfers.h"

#include <algorithm>

#include "engine/src/util/wire_url.h"

namespace dvrengine {

// Carries several endless HTTP streams on one multi handle. Add starts a stream, and Run then
// waits for traffic, lets libcurl call Write, which feeds each stream's sink, and checks for ends
// and stalls. One ended stream sets ended_, which is never cleared, so from then on Run returns
// false.
struct StreamTransfers::Stream {
  StreamId id = 0;
  EasyHandle handle;
  Sink sink;
  long stallMs = 0;
  std::chrono::steady_clock::time_point lastData;
};

StreamTransfers::StreamTransfers() {
  // The constructor may be the process's first use of libcurl, and the global start must come
  // before curl_multi_init.
  EnsureCurlRuntime();
  multi_.reset(curl_multi_init());
}

// Takes each easy handle out of the multi handle first, because the members' own destructors then
// clean both up.
StreamTransfers::~StreamTransfers() {
  for (auto& stream : streams_) {
    if (multi_) curl_multi_remove_handle(multi_.get(), stream->handle.get());
  }
}

// Runs inside curl_multi_perform, so sinks are called on the thread that calls Run.
size_t StreamTransfers::Write(char* data, size_t size, size_t count, void* user) {
  Stream& stream = *static_cast<Stream*>(user);
  long status = 0;
  curl_easy_getinfo(stream.handle.get(), CURLINFO_RESPONSE_CODE, &status);
  // A refusal's text is not media: the stream counts as ended.
  if (status != 200) return 0;
  stream.lastData = std::chrono::steady_clock::now();
  stream.sink(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), size * count));
  return size * count;
}

std::optional<StreamTransfers::StreamId> StreamTransfers::Add(const std::string& url, const Credentials& credentials,
                                                              const Timeouts& timeouts, long stallMs, Sink sink) {
  if (!multi_) return std::nullopt;
  // Allocated on its own so that its address stays put when streams_ grows: libcurl keeps the raw
  // pointer given as WRITEDATA.
  auto stream = std::make_unique<Stream>();
  stream->handle = NewDeviceEasyHandle();
  if (!stream->handle) return std::nullopt;
  stream->sink = std::move(sink);
  stream->stallMs = stallMs;
  // The silence is counted from here, so connecting counts too and a stream that never answers
  // also stalls.
  stream->lastData = std::chrono::steady_clock::now();
  CURL* h = stream->handle.get();
  const std::string wireUrl = EncodeForWire(url);
  curl_easy_setopt(h, CURLOPT_URL, wireUrl.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(h, CURLOPT_USERNAME, credentials.user.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, credentials.password.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &StreamTransfers::Write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, stream.get());
  if (curl_multi_add_handle(multi_.get(), h) != CURLM_OK) return std::nullopt;
  stream->id = nextId_++;
  const StreamId id = stream->id;
  streams_.push_back(std::move(stream));
  return id;
}

void StreamTransfers::Remove(StreamId id) {
  const auto found = std::ranges::find_if(streams_, [id](const auto& stream) { return stream->id == id; });
  if (found == streams_.end()) return;
  // Removing the handle also drops its completion message, if one is queued.
  if (multi_) curl_multi_remove_handle(multi_.get(), (*found)->handle.get());
  // Only now may the stream go, as erasing it cleans up its easy handle and frees what Write
  // points to.
  streams_.erase(found);
}

bool StreamTransfers::Run(long waitMs) {
  if (!multi_ || ended_) return false;
  // Wake ends this wait early; the rest of Run then goes on as usual.
  if (waitMs > 0) curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(waitMs), nullptr);
  int running = 0;
  if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) ended_ = true;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) ended_ = true;  // a live stream never ends well
  }
  const auto now = std::chrono::steady_clock::now();
  for (const auto& stream : streams_) {
    // With stallMs 5000, a stream whose last body bytes came 5001 ms ago ends the whole set; 0
    // switches the check off.
    if (stream->stallMs > 0 && now - stream->lastData > std::chrono::milliseconds(stream->stallMs)) ended_ = true;
  }
  return !ended_;
}

// curl_multi_wakeup may be called while another thread waits in curl_multi_poll, unlike the other
// multi calls here.
void StreamTransfers::Wake() {
  if (multi_) curl_multi_wakeup(multi_.get());
}

}  // namespace dvrengine
