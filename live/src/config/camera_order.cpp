// Ordering a camera's presets and cruise sequences after a read.
#include "live/src/config/camera_order.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace onwatch {

namespace {
int32_t Bounded(int32_t count, int32_t limit) { return std::clamp(count, 0, limit); }
}  // namespace

void OrderCameraPresetsAndCruises(DvrCameraConfig& camera) {
  // Presets: exchange i and j whenever i's number is greater (i < j).
  const int32_t presets = Bounded(camera.presetCount, DVR_CAMERA_PRESETS);
  for (int32_t i = 0; i + 1 < presets; ++i) {
    for (int32_t j = i + 1; j < presets; ++j) {
      if (camera.presets[i].number > camera.presets[j].number) std::swap(camera.presets[i], camera.presets[j]);
    }
  }

  // Anchors: for each number of the order list, the first anchor of that
  // number; numbers without an anchor are skipped.
  for (DvrCruiseSequence& sequence : camera.sequences) {
    const int32_t count = Bounded(sequence.count, DVR_CRUISE_ANCHORS);
    DvrCruiseAnchor ordered[DVR_CRUISE_ANCHORS] = {};
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t number = sequence.anchorOrder[i];
      for (int32_t j = 0; j < count; ++j) {
        if (sequence.anchors[j].number == number) {
          ordered[kept++] = sequence.anchors[j];
          break;
        }
      }
    }
    sequence.count = kept;
    std::memcpy(sequence.anchors, ordered, sizeof ordered);
  }
}

}  // namespace onwatch
