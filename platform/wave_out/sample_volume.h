// Software volume: the device has no mixer of its own, so the volume is
// applied to the samples as they are handed to the output.
#pragma once

#include <cstddef>
#include <span>

#include "dvr/types.h"

namespace dvrplatform {

// Copies in to out (same size), scaling every sample of the left channel (and
// of mono audio) by the low 16 bits of volume and of the right channel by the
// high 16 bits; 0xFFFF leaves a channel unchanged. Samples are unsigned 8-bit
// or signed 16-bit little-endian, interleaved.
void CopyWithVolume(std::span<const std::byte> in, std::span<std::byte> out, WORD channels,
                    WORD bitsPerSample, DWORD volume);

}  // namespace dvrplatform
