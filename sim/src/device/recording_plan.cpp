/*
 * Plans one recording per channel for at most the first two channels of a DVR; any other kind of
 * device gets an empty plan.
 */
#include "sim/src/device/recording_plan.h"

#include <cstdio>

namespace dvrsim {

std::vector<RecordingEntry> PlanRecordings(const DeviceFacts& facts, int64_t now) {
  std::vector<RecordingEntry> plan;
  if (facts.kind != DeviceKind::kDvr) return plan;
  // Whole seconds, as a device's recordings start.
  const int64_t base = now / 1000 * 1000;
  for (int channel = 1; channel <= std::min(2, facts.channels); ++channel) {
    char name[16];
    std::snprintf(name, sizeof name, "CH%02d_%04d", channel, channel);
    // The start lies 12 - 5 * channel minutes before base: 7 minutes for channel 1, 2 minutes for
    // channel 2.
    plan.push_back({name, channel, base - (12 - 5 * channel) * 60000, kRecordingSeconds, kRecordingParts,
                    channel == 1 ? "timer" : "motion"});
  }
  return plan;
}

}  // namespace dvrsim
