// Where a recording's files go: the device folder under the recording folder,
// the base name from the recording's name and start time, and the names of
// its parts, their indexes and its group file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dvr/types.h"

namespace capturo {

// Longest full path a file of a recording may have (the readers' buffers
// hold 259 bytes and a NUL).
inline constexpr size_t kMaxPathBytes = 259;
// Longest recording folder accepted, so that device folder and file names fit.
inline constexpr size_t kMaxRecordFolderBytes = 160;
// Longest device folder name (a device address is at most 31 bytes).
inline constexpr size_t kMaxDeviceFolderBytes = 31;
// Tries of "-2", "-3", ... before a start second counts as taken.
inline constexpr int kMaxNameTries = 99;

// folder/ADDRESS, ADDRESS the device address as a safe name ("device" when
// it has none). folder has no trailing '/' (see RecordFolderText).
std::string DeviceFolderPath(std::string_view folder, std::string_view deviceAddress);

// The folder as it is kept: without trailing '/' (except "/" itself).
std::string RecordFolderText(std::string_view folder);

// deviceFolder/NAME-YYYYMMDD-HHMMSS, or with "-try" for try 2..kMaxNameTries;
// NAME is name made safe and cut so that every part's path fits kMaxPathBytes.
std::string RecordingBasePath(std::string_view deviceFolder, std::string_view name, const SYSTEMTIME& start,
                              int attempt);

// base.qiv for part 0, base_k.qiv for part k.
std::string PartDataPath(std::string_view base, int part);
// base.idx, base_k.idx.
std::string PartIndexPath(std::string_view base, int part);
// base.grp.
std::string GroupPath(std::string_view base);

}  // namespace capturo
