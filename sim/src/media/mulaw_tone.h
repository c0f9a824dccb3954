// The device's sound: a tone whose pitch tells the channel, as G.711 mu-law
// at 8000 samples a second.
#pragma once

#include <cstdint>
#include <string>

namespace dvrsim {

inline constexpr int kAudioRate = 8000;
inline constexpr int kAudioBlockBytes = 320;  // 40 ms

uint8_t MulawOf(int16_t sample);
int16_t LinearOf(uint8_t mulaw);

// The tone's frequency for a channel: 400 Hz for channel 1, 100 Hz higher per channel.
int ToneFrequency(int channel);

// Block after block of a channel's tone, continuous in phase.
class ToneGenerator {
 public:
  explicit ToneGenerator(int channel) : frequency_(ToneFrequency(channel)) {}
  std::string NextBlock();

 private:
  int frequency_;
  uint64_t sample_ = 0;
};

}  // namespace dvrsim
