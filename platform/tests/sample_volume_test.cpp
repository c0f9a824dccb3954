// Software volume: each channel scaled by its half of the volume word, for
// both sample widths.
#include "platform/wave_out/sample_volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace dvrplatform::testing {
namespace {

using dvrplatform::CopyWithVolume;

// Lays samples out low byte first whatever the host's byte order. Going through uint16_t keeps the
// bit pattern of negative samples, so -32768 becomes 0x8000 and is stored as 00 80.
std::vector<std::byte> Bytes16(std::vector<int16_t> samples) {
  std::vector<std::byte> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    auto value = static_cast<uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<std::byte>(value & 0xFF);
    bytes[2 * i + 1] = static_cast<std::byte>(value >> 8);
  }
  return bytes;
}

std::vector<std::byte> Bytes8(std::vector<uint8_t> samples) {
  std::vector<std::byte> bytes(samples.size());
  std::memcpy(bytes.data(), samples.data(), samples.size());
  return bytes;
}

// The low 16 bits of volume are for the left channel and the high 16 bits for the right. Samples
// of a stereo case alternate left, right.
struct VolumeCase {
  const char* what;
  WORD channels;
  WORD bits;
  DWORD volume;
  std::vector<std::byte> in;
  std::vector<std::byte> expected;
};

TEST(SampleVolume, ScalesEachChannelByItsVolume) {
  // A half of 0x8000 scales by 0x8000 / 0x10000, one half, so 20000 becomes 10000. 8-bit samples
  // are unsigned with silence at 128, so the distance from 128 is scaled: 228 is 100 above and
  // becomes 128 + 50 = 178, while 255 is 127 above and becomes 128 + 63 = 191, the fraction
  // dropped.
  const VolumeCase cases[] = {
      {"full volume leaves 16-bit samples alone", 2, 16, 0xFFFFFFFF,
       Bytes16({32767, -32768, 1, -1}), Bytes16({32767, -32768, 1, -1})},
      {"left half, right full, stereo 16-bit", 2, 16, 0xFFFF8000,
       Bytes16({20000, 20000, -20000, -20000}), Bytes16({10000, 20000, -10000, -20000})},
      {"right channel silenced", 2, 16, 0x0000FFFF, Bytes16({1000, 1000, -1000, -1000}),
       Bytes16({1000, 0, -1000, 0})},
      {"mono follows the left volume", 1, 16, 0xFFFF0000, Bytes16({1234, -1234}),
       Bytes16({0, 0})},
      {"8-bit samples scale around their midpoint", 1, 8, 0x00008000,
       Bytes8({128, 228, 28, 255, 0}), Bytes8({128, 178, 78, 191, 64})},
      {"8-bit silence is the midpoint", 2, 8, 0, Bytes8({0, 255, 17, 200}),
       Bytes8({128, 128, 128, 128})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The output has the size of the input, and comparing the vectors checks length and content
    // together.
    std::vector<std::byte> out(c.in.size());
    CopyWithVolume(c.in, out, c.channels, c.bits, c.volume);
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace dvrplatform::testing
