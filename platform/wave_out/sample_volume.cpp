// Software volume over interleaved PCM samples.
#include "platform/wave_out/sample_volume.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace dvrplatform {
namespace {

constexpr DWORD kFullChannel = 0xFFFF;

int32_t Scale(int32_t sample, DWORD channelVolume) {
  // The signed 64-bit factor keeps negative samples negative; multiplying by a DWORD directly
  // would make them unsigned. Division rounds toward zero: -100 at 0x8000 gives -50.
  return static_cast<int32_t>(sample * static_cast<int64_t>(channelVolume) / kFullChannel);
}

}  // namespace

void CopyWithVolume(std::span<const std::byte> in, std::span<std::byte> out, WORD channels,
                    WORD bitsPerSample, DWORD volume) {
  std::size_t size = in.size() < out.size() ? in.size() : out.size();
  std::memcpy(out.data(), in.data(), size);
  const std::array<DWORD, 2> channelVolume{volume & kFullChannel, (volume >> 16) & kFullChannel};
  // With one channel the high word is ignored, so it cannot force scaling.
  if (channelVolume[0] == kFullChannel && (channels < 2 || channelVolume[1] == kFullChannel)) return;
  const std::size_t channelCount = channels == 0 ? 1 : channels;
  auto volumeOf = [&](std::size_t sampleIndex) {
    // Channels past the second use the low word: with four channels, samples 0, 2 and 3 do.
    return channelVolume[sampleIndex % channelCount == 1 ? 1 : 0];
  };

  if (bitsPerSample == 8) {
    for (std::size_t i = 0; i < size; ++i) {
      // Unsigned 8-bit samples have silence at 128: 228 at 0x8000 becomes 100, then 50, and is
      // stored as 178.
      int32_t centred = static_cast<int32_t>(std::to_integer<uint8_t>(out[i])) - 128;
      out[i] = static_cast<std::byte>(Scale(centred, volumeOf(i)) + 128);
    }
  } else if (bitsPerSample == 16) {
    // An odd last byte stays as copied.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      int16_t sample = static_cast<int16_t>(std::to_integer<uint16_t>(out[i]) |
                                            std::to_integer<uint16_t>(out[i + 1]) << 8);
      auto scaled = static_cast<uint16_t>(Scale(sample, volumeOf(i / 2)));
      out[i] = static_cast<std::byte>(scaled & 0xFF);
      out[i + 1] = static_cast<std::byte>(scaled >> 8);
    }
  }
}

}  // namespace dvrplatform
