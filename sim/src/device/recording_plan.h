// Which recordings a device's disk holds: planned when the device starts,
// from its facts and its clock; their files are made when first fetched.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/src/device/profile.h"
#include "sim/src/device/recording_entry.h"

namespace dvrsim {

inline constexpr int kRecordingSeconds = 10;
inline constexpr int kRecordingParts = 2;

// A DVR keeps one recording of each of its first two channels, from 10 and
// 5 minutes before `now`; a camera keeps none.
std::vector<RecordingEntry> PlanRecordings(const DeviceFacts& facts, int64_t now);

}  // namespace dvrsim
