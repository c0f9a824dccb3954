// FFmpeg's process-wide network start.
#include "engine/src/media/ffmpeg_handles.h"

#include <mutex>

namespace dvrengine {

void EnsureFfmpegNetwork() {
  static std::once_flag once;
  std::call_once(once, [] { avformat_network_init(); });
}

}  // namespace dvrengine
