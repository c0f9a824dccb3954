// Reading open requests.
#include "engine/src/playback/open_spec.h"

#include "dvr/rewindor.h"
#include "engine/src/playback/play_command.h"
#include "engine/src/util/bounded_text.h"

namespace dvrengine {

// Reads an open request through an untyped pointer into an OpenSpec, refusing it as a whole when a
// checked field is out of range.
std::optional<OpenSpec> ReadOpenRequest(const void* request) {
  if (request == nullptr) return std::nullopt;
  const auto& r = *static_cast<const RewindorOpenRequest*>(request);
  OpenSpec spec;
  if (!BoundedCString(r.filePath, sizeof r.filePath, spec.path) || spec.path.empty()) return std::nullopt;
  // Checked before the copying, so below direction is either 0 (forward) or 1 (backward).
  if (r.direction > 1 || r.speedLevel > kHighestSpeedLevel) return std::nullopt;
  spec.startOffset = r.startOffset;
  spec.endOffset = r.endOffset;
  spec.audio = r.audioMode == REWINDOR_AUDIO_ON;
  // Any non-zero value counts as still recording.
  spec.recording = r.recording != 0;
  spec.backward = r.direction == 1;
  spec.level = r.speedLevel;
  spec.streamSelector = r.streamSelector;
  return spec;
}

}  // namespace dvrengine
