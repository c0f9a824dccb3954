// Filling sound packets.
#include "engine/src/media/pcm_packet.h"

namespace dvrengine {

// Wraps a PCM block in a packet that points at the caller's samples without copying them.
std::optional<DvrLiveAudioPacket> PcmPacket(std::span<const uint8_t> pcm) {
  if (pcm.empty() || pcm.size() > 0xFFFF) return std::nullopt;
  DvrLiveAudioPacket packet{};
  packet.samples = pcm.data();
  packet.length = static_cast<uint16_t>(pcm.size());
  packet.format.formatTag = 1;  // PCM
  packet.format.channels = 1;
  packet.format.samplesPerSec = 8000;
  // 8000 samples a second of 2 bytes each.
  packet.format.avgBytesPerSec = 16000;
  packet.format.blockAlign = 2;
  packet.format.bitsPerSample = 16;
  return packet;
}

}  // namespace dvrengine
