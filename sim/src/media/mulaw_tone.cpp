/*
 * Produces a sine tone as mu-law bytes, with a sample count that runs on from block to block so
 * that the wave has no jump at a block's edge.
 */
#include "sim/src/media/mulaw_tone.h"

#include <cmath>
#include <numbers>

namespace dvrsim {

uint8_t MulawOf(int16_t sample) {
  constexpr int kBias = 0x84;
  constexpr int kClip = 32635;
  int value = sample;
  const int sign = value < 0 ? 0x80 : 0;
  if (value < 0) value = -value;
  if (value > kClip) value = kClip;
  value += kBias;
  // The exponent is the place of the highest set bit, counted down from bit 14. Sample 1000 plus
  // the bias is 1132, giving exponent 3, mantissa 1 and byte 0xCE; LinearOf turns that back into
  // 988.
  int exponent = 7;
  for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
  const int mantissa = (value >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

int16_t LinearOf(uint8_t mulaw) {
  mulaw = static_cast<uint8_t>(~mulaw);
  const int exponent = (mulaw >> 4) & 0x07;
  const int mantissa = mulaw & 0x0F;
  int value = ((mantissa << 3) + 0x84) << exponent;
  value -= 0x84;
  return static_cast<int16_t>(mulaw & 0x80 ? -value : value);
}

int ToneFrequency(int channel) { return 300 + 100 * channel; }

std::string ToneGenerator::NextBlock() {
  std::string block(kAudioBlockBytes, '\0');
  for (char& byte : block) {
    const double phase = 2.0 * std::numbers::pi * frequency_ * static_cast<double>(sample_++) / kAudioRate;
    byte = static_cast<char>(MulawOf(static_cast<int16_t>(8000.0 * std::sin(phase))));
  }
  return block;
}

}  // namespace dvrsim
