// What the display callback has been shown, per live session: how many
// pictures, and a copy of the latest. The callback runs on the engine's
// threads; the host reads the board on its own thread at any time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "dvr/display_record.h"
#include "host/src/core/picture.h"

namespace dvrview {

class PictureBoard {
 public:
  static constexpr int kSessions = 16;

  // The display callback: user is what UserFor(n) returned.
  static int DisplayCallback(void* user, const DvrDisplayRecord* record);
  // The user value of session n's display callback.
  void* UserFor(int session);

  // The session's output pixel format (a DVR_PIXEL_... value), which tells
  // how to read the callback's pixels; set before its pictures start.
  void SetPixelFormat(int session, int format);
  // Forgets a session's pictures (a new login in the same slot).
  void Reset(int session);

  uint64_t Count(int session) const;
  // The latest picture, converted to RGB; nullopt before the first.
  std::optional<Picture> Latest(int session) const;

 private:
  // Written by the display callback of one session, read by the host.
  struct Slot {
    std::atomic<uint64_t> count{0};
    std::atomic<int> pixelFormat{0};
    mutable std::mutex mutex;  // guards the latest picture below
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    std::vector<uint8_t> pixels;  // as the callback got them
  };
  static void Keep(Slot& slot, const DvrDisplayRecord& record);
  const Slot& At(int session) const;

  std::array<Slot, kSessions + 1> slots_;  // index = session number
};

}  // namespace dvrview
