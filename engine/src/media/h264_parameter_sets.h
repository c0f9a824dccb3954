// H.264 key frames as recording data must decode on their own: the stream's
// parameter sets (from its description) go before a key frame that lacks them.
#pragma once

#include <cstdint>
#include <span>

namespace dvrengine {

// True when the Annex B access unit holds a sequence parameter set.
bool HasSequenceParameterSet(std::span<const uint8_t> accessUnit);
// True when the codec's extra data are Annex B NAL units (start code first).
bool IsAnnexB(std::span<const uint8_t> bytes);

}  // namespace dvrengine
