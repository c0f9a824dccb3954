// Reading open requests.
#include "engine/src/playback/open_params.h"

#include "dvr/rewindor.h"
#include "engine/src/playback/play_command.h"
#include "engine/src/util/bounded_text.h"

namespace dvrengine {

// Checks an untyped open request and copies it into OpenParams, so the result does not depend on
// the request's memory afterwards.
std::optional<OpenParams> ReadOpenRequest(const void* request) {
  if (request == nullptr) return std::nullopt;
  const auto& r = *static_cast<const RewindorOpenRequest*>(request);
  OpenParams params;
  // The path field's size bounds the read, so a path that fills it without a terminator is
  // refused.
  if (!BoundedCString(r.filePath, sizeof r.filePath, params.path) || params.path.empty()) return std::nullopt;
  if (r.direction > 1 || r.speedLevel > kHighestSpeedLevel) return std::nullopt;
  params.startOffset = r.startOffset;
  params.endOffset = r.endOffset;
  // Any other audio mode means no sound, not a refusal.
  params.audio = r.audioMode == REWINDOR_AUDIO_ON;
  params.recording = r.recording != 0;
  params.backward = r.direction == 1;
  params.level = r.speedLevel;
  params.streamSelector = r.streamSelector;
  return params;
}

}  // namespace dvrengine
