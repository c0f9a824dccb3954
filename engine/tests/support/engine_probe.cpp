// The probe's callbacks and waits.
#include "engine/tests/support/engine_probe.h"

#include <cstring>
#include <stdexcept>
#include <thread>

#include "dvr/onwatch.h"
#include "engine/src/util/device_time.h"
#include "engine/tests/support/numbered_pictures.h"

namespace dvrengine::testing {

namespace {

// Stands in for the playback library: the engine's callbacks are plain functions, so they reach
// the one live probe through this pointer. Each callback copies what it was handed, runs the
// test's hook if there is one, then stores the copy by index under the probe's mutex and wakes the
// waiters. The accessors return copies taken under the same mutex, so a test can read while the
// engine still delivers. The pointer is set before the engine exists and cleared after it is
// destroyed, so callbacks in between find the probe.
EngineProbe* current = nullptr;

}  // namespace

RewindorOpenRequest MakeOpenRequest(const std::string& path, const OpenOptions& options) {
  RewindorOpenRequest request{};
  // The request starts zeroed and the last byte is left alone, so a path that is too long is cut
  // but still terminated.
  std::strncpy(request.filePath, path.c_str(), sizeof request.filePath - 1);
  request.startOffset = options.startOffset;
  request.endOffset = options.endOffset;
  request.audioMode = options.audio ? REWINDOR_AUDIO_ON : REWINDOR_AUDIO_OFF;
  request.recording = options.recording ? 1 : 0;
  request.direction = options.backward ? 1 : 0;
  request.speedLevel = static_cast<uint8_t>(options.level);
  request.one = 1;
  return request;
}

EngineProbe::EngineProbe() {
  if (current != nullptr) throw std::logic_error("one probe at a time");
  current = this;
  engine_ = DvrPlaybackEngineCreate();
  // Static, so the table outlives this constructor for as long as the engine may use it.
  static const DvrPlaybackCallbacks callbacks{&OnAudio, &OnImage, &OnError};
  if (engine_ == nullptr || engine_->vtbl->registerCallbacks(engine_, &callbacks) != 1) {
    throw std::runtime_error("no playback engine");
  }
}

EngineProbe::~EngineProbe() {
  DvrPlaybackEngineDestroy(engine_);
  current = nullptr;
}

int EngineProbe::Open(int index, const std::string& path, const OpenOptions& options) {
  const RewindorOpenRequest request = MakeOpenRequest(path, options);
  int slot = index;
  return ops().openFile(engine_, &slot, &request, 0, 0);
}

int EngineProbe::OnImage(unsigned char index, long record, long) {
  // The record arrives as an address in a long. Everything needed is copied out here, so nothing
  // kept points into the engine's memory.
  const auto& frame = *reinterpret_cast<const RewindorEngineFrame*>(record);
  DeliveredFrame kept;
  kept.at = std::chrono::steady_clock::now();
  kept.timeMs = DeviceTimeMs(frame.timeStamp);
  kept.hasPicture = frame.pixels != nullptr;
  kept.width = frame.width;
  kept.height = frame.height;
  if (kept.hasPicture) {
    const auto* pixels = static_cast<const uint8_t*>(frame.pixels);
    kept.number = ReadPictureNumber(pixels, frame.width, frame.height);
    // Both readings are kept, so a test can tell an upright picture from one flipped both ways.
    kept.turnedNumber = ReadPictureNumber(pixels, frame.width, frame.height, true);
  }
  kept.progress = frame.progress;
  // One day, 2 hours, 3 minutes and 4 seconds give 86400 + 7200 + 180 + 4 = 93784.
  kept.positionSeconds = frame.positionDays * 86400u + frame.positionHours * 3600u + frame.positionMinutes * 60u +
                         frame.positionSeconds;
  std::memcpy(kept.extra, frame.extra, sizeof kept.extra);
  kept.fileNumber = frame.downloadFileNumber;
  kept.fileName.assign(frame.fileName, strnlen(frame.fileName, sizeof frame.fileName));
  std::function<void(int, const DeliveredFrame&)> hook;
  {
    std::lock_guard lock(current->mutex_);
    // The hook is copied under the lock but called without it, because a hook that calls Frames or
    // another locking method would otherwise deadlock on this mutex.
    hook = current->frameHook_;
  }
  if (hook) hook(index, kept);
  std::lock_guard lock(current->mutex_);
  if (index < current->frames_.size()) current->frames_[index].push_back(std::move(kept));
  current->lastCall_[index] = std::chrono::steady_clock::now();
  current->changed_.notify_all();
  return 0;
}

int EngineProbe::OnAudio(unsigned char index, long record, long size) {
  const auto& packet = *reinterpret_cast<const DvrLiveAudioPacket*>(record);
  std::lock_guard lock(current->mutex_);
  // A packet counts only if its own length agrees with the size argument and it is 8000 Hz. Other
  // packets still update the last call time, so StaysQuiet notices them.
  if (index < current->sounds_.size() && packet.length == size && packet.format.samplesPerSec == 8000) {
    ++current->sounds_[index];
  }
  current->lastCall_[index] = std::chrono::steady_clock::now();
  current->changed_.notify_all();
  return 0;
}

int EngineProbe::OnError(long index, long type, long text, long) {
  const std::string words = text != 0 ? reinterpret_cast<const char*>(text) : "";
  std::function<void(long, long, const std::string&)> hook;
  {
    std::lock_guard lock(current->mutex_);
    hook = current->hook_;
  }
  if (hook) hook(index, type, words);
  std::lock_guard lock(current->mutex_);
  // A notice with an index outside the lists still reaches the hook and wakes the waiters, but is
  // not kept.
  if (index >= 0 && index < static_cast<long>(current->notices_.size())) {
    current->notices_[index].push_back({type, words});
    current->lastCall_[index] = std::chrono::steady_clock::now();
  }
  current->changed_.notify_all();
  return 0;
}

std::vector<DeliveredFrame> EngineProbe::Frames(int index) const {
  std::lock_guard lock(mutex_);
  return frames_[index];
}

size_t EngineProbe::FrameCount(int index) const {
  std::lock_guard lock(mutex_);
  return frames_[index].size();
}

std::vector<DeliveredNotice> EngineProbe::Notices(int index) const {
  std::lock_guard lock(mutex_);
  return notices_[index];
}

size_t EngineProbe::SoundCount(int index) const {
  std::lock_guard lock(mutex_);
  return sounds_[index];
}

void EngineProbe::Forget(int index) {
  std::lock_guard lock(mutex_);
  frames_[index].clear();
  notices_[index].clear();
  sounds_[index] = 0;
}

bool EngineProbe::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(mutex_);
  for (;;) {
    // The predicate runs unlocked because it usually calls accessors that take this mutex, which
    // is not recursive.
    lock.unlock();
    if (pred()) return true;
    lock.lock();
    // A callback can land between the predicate and the lock, and its wake-up is then lost.
    // Waiting in slices of at most 20 ms bounds that delay.
    if (changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline) {
      lock.unlock();
      // One last look, for a change that came during the final slice.
      return pred();
    }
  }
}

bool EngineProbe::WaitForNotice(int index, long type, std::chrono::milliseconds limit) const {
  return WaitFor(
      [&] {
        for (const DeliveredNotice& notice : Notices(index)) {
          if (notice.type == type) return true;
        }
        return false;
      },
      limit);
}

bool EngineProbe::StaysQuiet(int index, std::chrono::milliseconds quiet) const {
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(quiet);
  std::lock_guard lock(mutex_);
  // The sleep holds no lock, so callbacks can record their times meanwhile. An index that was
  // never called keeps the clock's epoch and counts as quiet.
  return lastCall_[index] < start;
}

}  // namespace dvrengine::testing
