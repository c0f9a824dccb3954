// Scanning Annex B NAL units.
#include "engine/src/media/h264_parameter_sets.h"

namespace dvrengine {

// Recognises Annex B start codes, at the front of a buffer or before a sequence parameter set.
bool IsAnnexB(std::span<const uint8_t> b) {
  return (b.size() >= 3 && b[0] == 0 && b[1] == 0 && b[2] == 1) ||
         (b.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 1);
}

bool HasSequenceParameterSet(std::span<const uint8_t> b) {
  for (size_t i = 0; i + 3 < b.size(); ++i) {
    // 0x67 & 0x1F is 7, a sequence parameter set.
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && (b[i + 3] & 0x1F) == 7) return true;
  }
  return false;
}

}  // namespace dvrengine
