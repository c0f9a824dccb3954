// The C exports of libdvrengine.so: thin checks over the live and the
// playback engine.
#include <memory>
#include <new>
#include <string>

#include "dvr/engine.h"
#include "engine/src/live/live_engine.h"
#include "engine/src/media/pixel_formats.h"
#include "engine/src/net/discovery.h"
#include "engine/src/playback/playback_engine.h"
#include "engine/src/util/bounded_text.h"
#include "engine/src/util/guarded_call.h"

using dvrengine::LiveEngine;
using dvrengine::PlaybackEngine;

namespace {

// Turns calls from C into calls on the live and playback engine objects. From finds the object
// behind a handle, and a null result makes a setter or stats call return 0. Arguments are checked
// before the engine is touched; the engine work then runs inside Guarded and gives 1 when it was
// taken. Create hands out the pointer from com(), and the matching Destroy must get that pointer
// once, since it deletes the object behind it.
constexpr size_t kTextLimit = 2048;
constexpr long kMaxTimeoutMs = 600000;

template <typename F>
int Guarded(F&& body) {
  return dvrengine::GuardedCall(std::forward<F>(body));
}

// Both timeouts must lie in 1 to 600000 ms (ten minutes), so 0 is refused and does not mean "no
// limit".
bool ValidTimeouts(int connectMs, int requestMs) {
  return connectMs >= 1 && requestMs >= 1 && connectMs <= kMaxTimeoutMs && requestMs <= kMaxTimeoutMs;
}

}  // namespace

extern "C" {

DVR_EXPORT DvrLiveEngine* DvrLiveEngineCreate(void) {
  // The allocation or the constructor may throw, and an exception must not cross into C code, so
  // the host gets null instead.
  try {
    return (new LiveEngine())->com();
  } catch (...) {
    return nullptr;
  }
}

DVR_EXPORT void DvrLiveEngineDestroy(DvrLiveEngine* engine) {
  // The engine owns itself from create to destroy: the host holds only the table pointer.
  std::unique_ptr<LiveEngine> owned(LiveEngine::From(engine));
}

DVR_EXPORT int DvrLiveEngineSetTimeouts(DvrLiveEngine* engine, int connectMs, int requestMs) {
  LiveEngine* live = LiveEngine::From(engine);
  if (live == nullptr || !ValidTimeouts(connectMs, requestMs)) return 0;
  return Guarded([&] {
    live->options().SetTimeouts({connectMs, requestMs});
    return 1;
  });
}

DVR_EXPORT int DvrLiveEngineSetStreamUrl(DvrLiveEngine* engine, const char* address, int port, int channel,
                                         const char* url) {
  LiveEngine* live = LiveEngine::From(engine);
  std::string addressText, urlText;
  // BoundedCString has to run before the test for an empty address, because it fills addressText.
  // Ports 1 to 65535 and channels 0 to 16 pass, both ends included.
  if (live == nullptr || !dvrengine::BoundedCString(address, kTextLimit, addressText) || addressText.empty() ||
      port < 1 || port > 65535 || channel < 0 || channel > 16) {
    return 0;
  }
  if (url != nullptr && !dvrengine::BoundedCString(url, kTextLimit, urlText)) return 0;
  if (!urlText.empty() && !urlText.starts_with("rtsp://") && !urlText.starts_with("http://")) return 0;
  return Guarded([&] {
    live->options().SetStreamUrl(addressText, port, channel, urlText);
    return 1;
  });
}

DVR_EXPORT int DvrLiveEngineAddDiscoveryTarget(DvrLiveEngine* engine, const char* address, int port) {
  LiveEngine* live = LiveEngine::From(engine);
  std::string addressText;
  if (live == nullptr || !dvrengine::BoundedCString(address, kTextLimit, addressText) || port < 1 || port > 65535) {
    return 0;
  }
  std::optional<uint32_t> ip = dvrengine::ParseIpv4(addressText);
  if (!ip) return 0;
  return Guarded([&] {
    // The port was checked above, so the cast to 16 bits keeps its value. The engine can still
    // turn the target down, which also gives 0.
    return live->options().AddDiscoveryTarget({*ip, static_cast<uint16_t>(port)}) ? 1 : 0;
  });
}

DVR_EXPORT int DvrLiveEngineGetSessionStats(DvrLiveEngine* engine, int session, DvrEngineSessionStats* stats) {
  LiveEngine* live = LiveEngine::From(engine);
  if (live == nullptr) return 0;
  return Guarded([&] { return live->Stats(session, stats) ? 1 : 0; });
}

DVR_EXPORT DvrPlaybackEngine* DvrPlaybackEngineCreate(void) {
  try {
    return (new PlaybackEngine())->com();
  } catch (...) {
    return nullptr;
  }
}

DVR_EXPORT void DvrPlaybackEngineDestroy(DvrPlaybackEngine* engine) {
  // The local owner deletes the engine when the function ends; a null pointer from From leaves it
  // with nothing to delete.
  std::unique_ptr<PlaybackEngine> owned(PlaybackEngine::From(engine));
}

DVR_EXPORT int DvrPlaybackEngineSetTimeouts(DvrPlaybackEngine* engine, int connectMs, int requestMs) {
  PlaybackEngine* playback = PlaybackEngine::From(engine);
  if (playback == nullptr || !ValidTimeouts(connectMs, requestMs)) return 0;
  return Guarded([&] {
    // The function given to Update sets the timeouts alone and leaves the other settings as it
    // finds them.
    playback->settings().Update([&](dvrengine::PlaybackSettings& s) { s.timeouts = {connectMs, requestMs}; });
    return 1;
  });
}

DVR_EXPORT int DvrPlaybackEngineSetPixelFormat(DvrPlaybackEngine* engine, int pixelFormat) {
  PlaybackEngine* playback = PlaybackEngine::From(engine);
  // PixelFormatOf serves only as a test here; what is stored is the plain number.
  if (playback == nullptr || !dvrengine::PixelFormatOf(pixelFormat)) return 0;
  return Guarded([&] {
    playback->settings().Update([&](dvrengine::PlaybackSettings& s) { s.pixelFormat = pixelFormat; });
    return 1;
  });
}

DVR_EXPORT int DvrPlaybackEngineGetPlayerStats(DvrPlaybackEngine* engine, int index, DvrEnginePlayerStats* stats) {
  PlaybackEngine* playback = PlaybackEngine::From(engine);
  if (playback == nullptr) return 0;
  return Guarded([&] { return playback->Stats(index, stats) ? 1 : 0; });
}

}  // extern "C"
