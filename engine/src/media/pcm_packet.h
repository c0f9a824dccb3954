// The record that carries decoded sound to a library: 8000 Hz mono 16-bit
// PCM, as both the live and the playback side hand it over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dvr/onwatch.h"

namespace dvrengine {

// The packet of pcm (which must outlive it); nothing for an empty block or
// one longer than the record's length field holds.
std::optional<DvrLiveAudioPacket> PcmPacket(std::span<const uint8_t> pcm);

}  // namespace dvrengine
