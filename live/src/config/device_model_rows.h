// The rows of the model table: the model identifiers devices report and the
// device type each stands for. Data only, so that the device simulator answers
// with exactly the models the live library knows.
#pragma once

#include <cstdint>
#include <string_view>

namespace onwatch {

struct DeviceModel {
  std::string_view identifier;  // at most 63 characters
  uint16_t deviceType;          // 1..40
};

// One row per device type. Cameras are IPCAM-..., DVRs DVR<channels>-...,
// network video servers NVS-...; no identifier is a leading part of another.
inline constexpr DeviceModel kDeviceModels[40] = {
    {"IPCAM-F100", 1},   {"IPCAM-PT200", 2},  {"IPCAM-PT300", 3},  {"IPCAM-SD400", 4},  {"IPCAM-SD500", 5},
    {"IPCAM-BX600", 6},  {"DVR4-H070", 7},    {"DVR8-H080", 8},    {"DVR16-H090", 9},   {"NVS-A100", 10},
    {"NVS-A110", 11},    {"NVS-A120", 12},    {"NVS-A130", 13},    {"NVS-A140", 14},    {"NVS-A150", 15},
    {"NVS-A160", 16},    {"DVR16-H170", 17},  {"DVR16-H180", 18},  {"DVR8-H190", 19},   {"DVR4-H200", 20},
    {"DVR4-H210", 21},   {"IPCAM-MP220", 22}, {"IPCAM-MP230", 23}, {"IPCAM-SD240", 24}, {"IPCAM-SD250", 25},
    {"DVR8-H260", 26},   {"DVR4-H270", 27},   {"DVR8-H280", 28},   {"DVR4-H290", 29},   {"DVR16-H300", 30},
    {"DVR4-T310", 31},   {"IPCAM-MP320", 32}, {"NVS-A330", 33},    {"DVR4-H340", 34},   {"IPCAM-MP350", 35},
    {"DVR4-H360", 36},   {"DVR4-H370", 37},   {"NVS-A380", 38},    {"DVR16-T390", 39},  {"DVR8-T400", 40},
};

}  // namespace onwatch
