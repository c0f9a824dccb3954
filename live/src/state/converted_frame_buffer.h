// A session's converted frame buffer: the pictures of a session whose output
// pixel format needs converting are converted into it (width x height x 4
// bytes) before they are shown. It is allocated at the first such picture,
// kept while the picture size stays the same, replaced when it changes and
// freed with the session. Used only while holding the session's frame lock.
#pragma once

#include <cstddef>
#include <memory>

namespace onwatch {

class ConvertedFrameBuffer {
 public:
  // Frees the buffer if it was made for another picture size.
  void KeepOnlyFor(int width, int height);
  // The buffer for a width x height picture, allocated when there is none;
  // nullptr when the memory cannot be had.
  std::byte* Obtain(int width, int height);
  std::byte* data() const { return bytes_.get(); }

 private:
  std::unique_ptr<std::byte[]> bytes_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace onwatch
