// The engine's camera command blocks of PTZ commands and DVR keys.
#include "live/src/ptz/camera_command.h"

#include <cmath>

#include "live/src/state/device_types.h"

namespace onwatch {

namespace {

constexpr uint32_t kDeviceTarget = 0x1000000;
constexpr uint32_t kPointFlags = 0x10001;
constexpr uint32_t kSpeedFlags = 0x30000;
constexpr uint32_t kModeTwoFlag = 0x40000;

// Decides whether a block's target carries the channel number or the fixed kDeviceTarget.
bool EngineAddressesChannels(unsigned type) { return device_types::IsEngineDrivenDvr(type); }

bool InPicture(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

}  // namespace

std::optional<DvrCameraCommandBlock> PtzCommandBlock(unsigned deviceType, int channel, int command, uint8_t speed,
                                                     const DvrPtzPoint* point, int videoWidth, int videoHeight) {
  DvrCameraCommandBlock block{};
  block.target = EngineAddressesChannels(deviceType) ? static_cast<uint32_t>(channel) << 16 : kDeviceTarget;
  // Both commands leave block.command unset and are told by kPointFlags; 255 needs no point and
  // carries no value.
  if (command == DVR_PTZ_POINT_COMMAND || command == 255) {
    block.flags = kPointFlags;
    if (command == DVR_PTZ_POINT_COMMAND) {
      if (point == nullptr || !InPicture(point->x) || !InPicture(point->y)) return std::nullopt;
      const auto x = static_cast<uint32_t>(std::trunc(static_cast<double>(videoWidth) * point->x));
      const auto y = static_cast<uint32_t>(std::trunc(static_cast<double>(videoHeight) * point->y));
      // Picture width goes in the high half, height in the low: on a 704x576 picture, point 0.5,
      // 0.25 gives 352 and 144, so 0x01600090.
      block.value = (x << 16) | (y & 0xFFFF);
    }
    return block;
  }
  block.command = static_cast<uint32_t>(command) << 16;
  // Speed 0 sets neither speed flags nor value.
  if (speed != 0) {
    block.flags = kSpeedFlags;
    // The engine's slowest speed is 5; 1 stands for it.
    block.value = speed == 1 ? 5 : speed;
  }
  // The mode bit lies outside kSpeedFlags, so adding it keeps them: 0x30000 becomes 0x70000. Only
  // the mode is read here; the coordinates go unchecked.
  if (point != nullptr && point->mode == 2) block.flags += kModeTwoFlag;
  return block;
}

DvrCameraCommandBlock DvrKeyBlock(int command) {
  DvrCameraCommandBlock block{};
  block.target = kDeviceTarget;
  // SendDvrCommand refuses numbers above 0xFFFF, so the shift loses no bits: key 18 becomes
  // 0x120000.
  block.command = static_cast<uint32_t>(command) << 16;
  return block;
}

}  // namespace onwatch
