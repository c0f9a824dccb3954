// A playback engine with the test in the playback library's place: its
// callbacks keep every picture, sound and notice the engine hands over, with
// the wall time it came at, and the number the picture carries.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dvr/engine.h"
#include "dvr/rewindor.h"

namespace dvrengine::testing {

using SteadyTime = std::chrono::steady_clock::time_point;

struct DeliveredFrame {
  SteadyTime at;
  int64_t timeMs = 0;                // the frame's time stamp, ms since 1970
  std::optional<uint16_t> number;    // the picture's own number
  std::optional<uint16_t> turnedNumber;  // the same, read as a picture flipped both ways
  int width = 0;
  int height = 0;
  bool hasPicture = false;
  uint8_t progress = 0;
  uint32_t positionSeconds = 0;
  int32_t extra[4] = {};
  uint8_t fileNumber = 0;
  std::string fileName;
};

struct DeliveredNotice {
  long type = 0;
  std::string text;
};

// What an open request asks besides its path.
struct OpenOptions {
  uint32_t startOffset = 0;
  uint32_t endOffset = 0;
  bool audio = false;
  bool recording = false;
  bool backward = false;
  int level = 0;
};

RewindorOpenRequest MakeOpenRequest(const std::string& path, const OpenOptions& options = {});

class EngineProbe {
 public:
  // One at a time in a process: the callbacks find it through a static.
  EngineProbe();
  ~EngineProbe();
  EngineProbe(const EngineProbe&) = delete;
  EngineProbe& operator=(const EngineProbe&) = delete;

  DvrPlaybackEngine* engine() const { return engine_; }
  const DvrPlaybackEngineVtbl& ops() const { return *engine_->vtbl; }
  int Open(int index, const std::string& path, const OpenOptions& options = {});
  int Control(int index, int mode, int direction, int level) {
    return ops().playControl(engine_, index, mode, direction, level);
  }

  std::vector<DeliveredFrame> Frames(int index) const;
  size_t FrameCount(int index) const;
  std::vector<DeliveredNotice> Notices(int index) const;
  size_t SoundCount(int index) const;
  void Forget(int index);
  // Waits (at most limit) until pred holds, woken by every callback.
  bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) const;
  bool WaitForNotice(int index, long type, std::chrono::milliseconds limit) const;
  // True when no callback of index came for the whole quiet time.
  bool StaysQuiet(int index, std::chrono::milliseconds quiet) const;
  // Called inside every status callback, on the engine's thread, before it is kept.
  void OnEveryNotice(std::function<void(long index, long type, const std::string& text)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }
  // Called inside every picture callback, on the engine's thread, before it is kept.
  void OnEveryFrame(std::function<void(int index, const DeliveredFrame& frame)> hook) {
    std::lock_guard lock(mutex_);
    frameHook_ = std::move(hook);
  }

 private:
  static int OnImage(unsigned char index, long record, long extra);
  static int OnAudio(unsigned char index, long record, long extra);
  static int OnError(long index, long type, long text, long extra);

  DvrPlaybackEngine* engine_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::vector<DeliveredFrame>> frames_ = std::vector<std::vector<DeliveredFrame>>(18);
  std::vector<std::vector<DeliveredNotice>> notices_ = std::vector<std::vector<DeliveredNotice>>(19);
  std::vector<size_t> sounds_ = std::vector<size_t>(18);
  std::vector<SteadyTime> lastCall_ = std::vector<SteadyTime>(19);
  std::function<void(long, long, const std::string&)> hook_;
  std::function<void(int, const DeliveredFrame&)> frameHook_;
};

}  // namespace dvrengine::testing
