// The HTTP streams of one session that libcurl carries (sound, event notices),
// all on one multi handle driven by the session's receiving thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/src/net/credentials.h"
#include "engine/src/net/curl_handles.h"
#include "engine/src/net/timeouts.h"

namespace dvrengine {

class StreamTransfers {
 public:
  // Receives the body bytes of a stream whose answer is 200 OK.
  using Sink = std::function<void(std::span<const uint8_t>)>;
  // Names a stream while it runs, for Remove.
  using StreamId = uint64_t;

  StreamTransfers();
  ~StreamTransfers();
  StreamTransfers(const StreamTransfers&) = delete;
  StreamTransfers& operator=(const StreamTransfers&) = delete;

  // Starts a GET of url. stallMs > 0: a stream silent that long counts as ended.
  // nullopt when it cannot be started.
  std::optional<StreamId> Add(const std::string& url, const Credentials& credentials, const Timeouts& timeouts,
                              long stallMs, Sink sink);
  // Ends a stream on purpose and forgets it: its connection closes, its sink
  // gets nothing more, and its end is not an end for Run. An id not running
  // is ignored.
  void Remove(StreamId id);
  // Waits up to waitMs for traffic (0: not at all), moves what arrived to the
  // sinks. false once any stream has ended, failed or stalled.
  bool Run(long waitMs);
  // Ends a Run wait early; any thread.
  void Wake();

 private:
  struct Stream;
  static size_t Write(char* data, size_t size, size_t count, void* user);
  MultiHandle multi_;
  std::vector<std::unique_ptr<Stream>> streams_;
  StreamId nextId_ = 1;
  bool ended_ = false;
};

}  // namespace dvrengine
