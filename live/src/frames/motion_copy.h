// The motion copy: after a picture was shown, a small copy of it goes into
// the host's motion buffer (for the host's motion detection) and the host's
// event is set. Pictures up to 352 x 288 are copied as they are, larger ones
// scaled by the engine to the device's motion picture size; the pictures of a
// 625-line system from IP cameras other than types 22, 23 and 32 are always
// scaled to 352 x 252.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dvr/onwatch.h"
#include "live/src/state/engine.h"

namespace onwatch {

inline constexpr int kMotionWidth = 352;
inline constexpr int kMotionMaxHeight = 288;

struct MotionPicture {
  const void* pixels;
  int width;
  int height;
  bool line625;
  int sourceFormat;  // the engine's: 1 for 3 bytes a pixel, 0 for 4
};

// How a picture reaches the motion buffer.
struct MotionPlan {
  bool scale = false;      // through the engine's image scale, else a copy
  int targetWidth = 0;     // when scaling
  int targetHeight = 0;
  size_t copyBytes = 0;    // when copying
};

MotionPlan PlanMotionCopy(unsigned deviceType, const MotionPicture& picture);

// Copies or scales picture into buffer (DVR_MOTION_BUFFER_SIZE bytes), then
// sets event when there is one.
void CopyForMotion(const Engine& engine, unsigned deviceType, const MotionPicture& picture, void* buffer,
                   HANDLE event);

}  // namespace onwatch
