// The sets of device type codes (reported by the engine at connection) that
// decide which requests, keys and overlays a device gets.
#pragma once

#include <cstdint>

namespace onwatch::device_types {

// IP cameras: 1-6, 22-25, 32, 35.
constexpr bool IsCamera(unsigned type) {
  return (type >= 1 && type <= 6) || (type >= 22 && type <= 25) || type == 32 || type == 35;
}

// DVRs whose PTZ keys, commands and channels the engine drives itself: 7-9.
constexpr bool IsEngineDrivenDvr(unsigned type) { return type >= 7 && type <= 9; }

// DVRs: 7-9, 17-21, 26-31, 34, 36, 37, 39, 40.
constexpr bool IsDvr(unsigned type) {
  return (type >= 7 && type <= 9) || (type >= 17 && type <= 21) || (type >= 26 && type <= 31) || type == 34 ||
         type == 36 || type == 37 || type == 39 || type == 40;
}

// The channel class of a DVR type: 16 (9, 17, 18, 30), 8 (8, 19, 26, 28),
// 4 (7, 20, 21, 27, 29, 31, 34, 36, 37), or 0 for a type of no class.
constexpr int ChannelClass(unsigned type) {
  switch (type) {
    case 9: case 17: case 18: case 30: return 16;
    case 8: case 19: case 26: case 28: return 8;
    case 7: case 20: case 21: case 27: case 29: case 31: case 34: case 36: case 37: return 4;
    default: return 0;
  }
}

// Cameras of the extra-option family: 22, 23, 32, 35.
constexpr bool IsExtraOptionFamily(unsigned type) { return type == 22 || type == 23 || type == 32 || type == 35; }

// The two types that carry the extra option.
constexpr bool HasExtraOption(unsigned type) { return type == 23 || type == 35; }

// Cameras outside the extra-option family (1-6, 24, 25): title settings at
// login, preset and cruise ordering after a camera configuration read.
constexpr bool IsPlainCamera(unsigned type) { return IsCamera(type) && !IsExtraOptionFamily(type); }

// DVRs asked for their date format, title display and camera titles.
constexpr bool IsTitledDvr(unsigned type) { return type == 31 || type == 39 || type == 40; }

// DVRs whose pictures carry a status (PTZ channel, status bit): 17-21, 26-31,
// 34, 36, 37, 39, 40.
constexpr bool ReportsDvrStatus(unsigned type) {
  return (type >= 17 && type <= 21) || (type >= 26 && type <= 31) || type == 34 || type == 36 || type == 37 ||
         type == 39 || type == 40;
}

// The titled DVR that shows one of its four cameras or all four at once: 31.
constexpr bool IsQuadViewDvr(unsigned type) { return type == 31; }

// The titled DVRs of 16 and 8 channels (39, 40): their view is chosen by
// number at reconnection, and their motion detection has a threshold.
constexpr bool IsLargeTitledDvr(unsigned type) { return type == 39 || type == 40; }


// Cameras with the small motion grid (22, 23, 32): a smaller motion picture
// and 38 motion areas instead of 50.
constexpr bool HasSmallMotionGrid(unsigned type) { return type == 22 || type == 23 || type == 32; }

// Cameras that take PTZ commands as serial commands for their controller: 24, 25.
constexpr bool IsSerialPtzCamera(unsigned type) { return type == 24 || type == 25; }

// Cameras the engine may drive PTZ for, depending on their camera kind: 1-6.
constexpr bool IsEnginePtzCamera(unsigned type) { return type >= 1 && type <= 6; }

// How many camera titles a titled DVR has: those its login reads and a
// whole-configuration write brings up to date.
constexpr int TitledDvrCameras(unsigned type) { return type == 39 ? 16 : type == 40 ? 8 : 4; }

}  // namespace onwatch::device_types
