// The converted frame buffer of a session.
#include "live/src/state/converted_frame_buffer.h"

#include <new>

namespace onwatch {

void ConvertedFrameBuffer::KeepOnlyFor(int width, int height) {
  if (bytes_ && (width != width_ || height != height_)) bytes_.reset();
}

std::byte* ConvertedFrameBuffer::Obtain(int width, int height) {
  KeepOnlyFor(width, height);
  if (!bytes_) {
    try {
      // Not zeroed: the engine's conversion writes every byte.
      bytes_ = std::make_unique_for_overwrite<std::byte[]>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    width_ = width;
    height_ = height;
  }
  return bytes_.get();
}

}  // namespace onwatch
