// The fake wave-out device for tests: it plays nothing, completes buffers only
// when the test calls TEST_WaveOutFakeComplete, and records what it was asked
// to do.
//
// Locks: the hub's lock is never held while a device's lock is taken or a
// callback runs (devices are copied out first).
#include <atomic>
#include <memory>
#include <vector>

#include "common/mutex.h"
#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "platform/process_wide.h"
#include "platform/wave_out/wave_device.h"
#include "platform/wave_out/wave_player.h"

namespace dvrplatform {
namespace {

// Everything the fake devices share: the selection, the record of what they
// were asked to do and the devices open now, oldest first.
class FakeHub {
 public:
  std::atomic<bool> selected{false};  // later opens use the fake device
  std::atomic<bool> failOpen{false};  // later fake opens fail

  void Opened(const std::shared_ptr<WaveOutDevice>& device) {
    dvr::MutexLock lock(mutex_);
    open_.push_back(device);
    ++record_.opens;
    record_.format = device->Format();
  }
  void Closed(const WaveOutDevice* device) {
    dvr::MutexLock lock(mutex_);
    std::erase_if(open_, [device](const auto& entry) { return entry.get() == device; });
    ++record_.closes;
  }
  void Written(const WAVEHDR& header) {
    dvr::MutexLock lock(mutex_);
    ++record_.writes;
    record_.bytesWritten += header.dwBufferLength;
  }
  void WasReset() {
    dvr::MutexLock lock(mutex_);
    ++record_.resets;
  }
  void VolumeSet(DWORD volume) {
    dvr::MutexLock lock(mutex_);
    ++record_.volumeSets;
    record_.volume = volume;
  }
  void Clear() {
    dvr::MutexLock lock(mutex_);
    record_ = DvrFakeWaveState{};
  }

  std::vector<std::shared_ptr<WaveOutDevice>> OpenDevices() {
    dvr::MutexLock lock(mutex_);
    return open_;
  }

  DvrFakeWaveState State() {
    auto devices = OpenDevices();
    UINT queued = 0;
    for (const auto& device : devices) queued += static_cast<UINT>(device->QueuedCount());
    dvr::MutexLock lock(mutex_);
    DvrFakeWaveState state = record_;
    state.isOpen = devices.empty() ? FALSE : TRUE;
    state.queued = queued;
    return state;
  }

 private:
  dvr::Mutex mutex_;
  DvrFakeWaveState record_ GUARDED_BY(mutex_){};
  std::vector<std::shared_ptr<WaveOutDevice>> open_ GUARDED_BY(mutex_);
};

FakeHub& Hub() { return ProcessWide<FakeHub>(); }

class FakePlayer final : public WavePlayer {
 public:
  void Start(const std::shared_ptr<WaveOutDevice>& device) override {
    device_ = device.get();
    Hub().Opened(device);
  }
  void Stop() override { Hub().Closed(device_); }
  void Written(const WAVEHDR& header) override { Hub().Written(header); }
  void WasReset() override { Hub().WasReset(); }
  void VolumeSet(DWORD volume) override { Hub().VolumeSet(volume); }

 private:
  const WaveOutDevice* device_ = nullptr;
};

}  // namespace

bool FakePlayerSelected() { return Hub().selected; }

OpenedPlayer OpenFakePlayer(const WAVEFORMATEX&) {
  if (Hub().failOpen) return {MMSYSERR_NODRIVER, nullptr};
  return {MMSYSERR_NOERROR, std::make_unique<FakePlayer>()};
}

}  // namespace dvrplatform

extern "C" {

void TEST_WaveOutUseFake(BOOL useFake) { dvrplatform::Hub().selected = useFake != FALSE; }

void TEST_WaveOutFakeFailOpen(BOOL fail) { dvrplatform::Hub().failOpen = fail != FALSE; }

UINT TEST_WaveOutFakeComplete(UINT count) {
  UINT completed = 0;
  for (const auto& device : dvrplatform::Hub().OpenDevices()) {
    if (completed == count) break;
    completed += static_cast<UINT>(device->CompleteOldest(count - completed));
  }
  return completed;
}

void TEST_WaveOutFakeState(DvrFakeWaveState* state) {
  if (state) *state = dvrplatform::Hub().State();
}

void TEST_WaveOutFakeClear(void) { dvrplatform::Hub().Clear(); }

}  // extern "C"
