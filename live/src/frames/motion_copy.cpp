// Copying a picture for the host's motion detection.
#include "live/src/frames/motion_copy.h"

#include <cstring>

#include "dvr/platform.h"
#include "live/src/state/device_types.h"

namespace onwatch {

namespace {

// IP cameras of the extra-option family but type 35, whose motion picture is 320 x 240.

}  // namespace

MotionPlan PlanMotionCopy(unsigned deviceType, const MotionPicture& picture) {
  const bool camera = device_types::IsCamera(deviceType);
  const int cameraHeight = picture.line625 ? 252 : 240;
  const int standardHeight = picture.line625 ? 288 : 240;
  MotionPlan plan;
  // A picture taller than any motion picture is scaled like a wide one, so
  // that the copy never writes past the host's buffer.
  if (picture.width > kMotionWidth || picture.height > kMotionMaxHeight) {
    plan.scale = true;
    if (camera && device_types::HasSmallMotionGrid(deviceType)) {
      plan.targetWidth = 320;
      plan.targetHeight = 240;
    } else {
      plan.targetWidth = kMotionWidth;
      plan.targetHeight = camera ? cameraHeight : standardHeight;
    }
  } else if (camera && !device_types::HasSmallMotionGrid(deviceType) && picture.line625) {
    plan.scale = true;
    plan.targetWidth = kMotionWidth;
    plan.targetHeight = cameraHeight;
  } else {
    const size_t bytesPerPixel = picture.sourceFormat == 1 ? 3 : 4;
    plan.copyBytes = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * bytesPerPixel;
  }
  return plan;
}

void CopyForMotion(const Engine& engine, unsigned deviceType, const MotionPicture& picture, void* buffer,
                   HANDLE event) {
  const MotionPlan plan = PlanMotionCopy(deviceType, picture);
  if (plan.scale) {
    // The engine takes 16-bit picture sizes.
    engine.ScaleImage(picture.sourceFormat, 1, picture.pixels, picture.width & 0xFFFF, picture.height & 0xFFFF,
                      buffer, plan.targetWidth, plan.targetHeight);
  } else {
    std::memcpy(buffer, picture.pixels, plan.copyBytes);
  }
  if (event != nullptr) SetEvent(event);
}

}  // namespace onwatch
