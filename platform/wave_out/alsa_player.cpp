// The ALSA player: one writer thread per open device takes the queued
// buffers in order, writes their samples with snd_pcm_writei and completes
// each buffer once ALSA reports it played (frames written minus the delay
// still in the output), raising WOM_DONE on the writer thread.
//
// The PCM is opened non-blocking and the writer never waits on ALSA for more
// than a poll interval, so a stalled device cannot keep a reset or a close
// waiting. A device that fails for good completes the buffers it is given
// without playing them, so that no caller waits on it forever.
//
// Only the writer thread touches the PCM between Start and Stop.
#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/mutex.h"
#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "platform/process_wide.h"
#include "platform/wave_out/wave_device.h"
#include "platform/wave_out/wave_player.h"

namespace dvrplatform {
namespace {

constexpr const char* kDefaultDevice = "default";
// How much audio ALSA holds ahead of what is heard.
constexpr unsigned kLatencyMicroseconds = 100000;
// How long the writer waits on ALSA or on the queue before it looks again at
// whether it must stop, discard or complete buffers.
constexpr std::chrono::milliseconds kPoll{5};
constexpr int kPollMs = 5;

// The ALSA device later opens use; tests choose "null" or a missing name.
class DeviceSelection {
 public:
  void Set(const char* name) {
    dvr::MutexLock lock(mutex_);
    name_ = name ? name : kDefaultDevice;
  }
  std::string Get() {
    dvr::MutexLock lock(mutex_);
    return name_;
  }

 private:
  dvr::Mutex mutex_;
  std::string name_ GUARDED_BY(mutex_) = kDefaultDevice;
};

DeviceSelection& Selection() { return ProcessWide<DeviceSelection>(); }

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

class AlsaPlayer final : public WavePlayer {
 public:
  AlsaPlayer(Pcm pcm, const WAVEFORMATEX& format)
      : pcm_(std::move(pcm)), frameBytes_(format.nBlockAlign) {}
  ~AlsaPlayer() override { Stop(); }

  void Start(const std::shared_ptr<WaveOutDevice>& device) override {
    // The device owns this player and outlives its writer (Stop joins).
    device_ = device.get();
    writer_ = std::jthread([this](std::stop_token stop) { Run(stop); });
  }

  void Stop() override {
    if (writer_.joinable()) {
      writer_.request_stop();
      writer_.join();
    }
    if (pcm_) snd_pcm_drop(pcm_.get());
    pcm_.reset();
  }

 private:
  // A buffer written to ALSA whose frames may not all have been heard.
  struct InFlight {
    uint64_t sequence;
    snd_pcm_uframes_t frames;
  };
  // The buffer being written, in pieces as ALSA makes room.
  struct Writing {
    uint64_t sequence;
    snd_pcm_uframes_t frames;
    snd_pcm_uframes_t written;
  };

  void Run(std::stop_token stop);
  // Writes what ALSA takes now; false when the device failed for good.
  bool WriteSome(Writing& writing);
  // Completes the buffers ALSA has played; false when the device failed for good.
  bool CompletePlayed();
  // Drops what ALSA still holds after a reset (those buffers are completed).
  void Discard();
  // Marks everything in flight as played: after an underrun it has been.
  void CompleteAllInFlight();
  bool Recover(int error);

  Pcm pcm_;
  const snd_pcm_uframes_t frameBytes_;
  WaveOutDevice* device_ = nullptr;

  // Writer thread only.
  std::vector<std::byte> samples_;
  std::deque<InFlight> inFlight_;
  std::optional<Writing> writing_;
  bool broken_ = false;

  std::jthread writer_;
};

void AlsaPlayer::Run(std::stop_token stop) {
  uint64_t resets = device_->Resets();
  while (!stop.stop_requested()) {
    if (uint64_t now = device_->Resets(); now != resets) {
      resets = now;
      Discard();
    }
    if (!writing_) {
      // Idle: sleep until a buffer comes; playing: look again soon.
      auto wait = inFlight_.empty() ? std::nullopt : std::optional(kPoll);
      if (auto taken = device_->TakeNext(samples_, stop, wait)) {
        if (taken->resets != resets) {
          resets = taken->resets;
          Discard();
        }
        writing_ = Writing{taken->sequence, taken->bytes / frameBytes_, 0};
      }
    }
    if (broken_) {
      if (writing_) device_->CompleteThrough(writing_->sequence);
      writing_.reset();
      continue;
    }
    if (writing_) {
      if (!WriteSome(*writing_)) {
        broken_ = true;
        CompleteAllInFlight();
        continue;
      }
      if (writing_->written == writing_->frames) {
        inFlight_.push_back(InFlight{writing_->sequence, writing_->frames});
        writing_.reset();
      }
    }
    if (!CompletePlayed()) {
      broken_ = true;
      CompleteAllInFlight();
    }
  }
}

bool AlsaPlayer::WriteSome(Writing& writing) {
  if (writing.written == writing.frames) return true;
  const std::byte* from = samples_.data() + writing.written * frameBytes_;
  snd_pcm_sframes_t result = snd_pcm_writei(pcm_.get(), from, writing.frames - writing.written);
  if (result > 0) {
    writing.written += static_cast<snd_pcm_uframes_t>(result);
    return true;
  }
  if (result == 0 || result == -EAGAIN) {
    // Full: wait for room (a poll interval at most, then look again).
    int ready = snd_pcm_wait(pcm_.get(), kPollMs);
    return ready >= 0 || Recover(ready);
  }
  return Recover(static_cast<int>(result));
}

bool AlsaPlayer::CompletePlayed() {
  if (inFlight_.empty()) return true;
  snd_pcm_sframes_t delay = 0;
  if (int error = snd_pcm_delay(pcm_.get(), &delay); error < 0) return Recover(error);
  snd_pcm_uframes_t written = writing_ ? writing_->written : 0;
  for (const auto& buffer : inFlight_) written += buffer.frames;
  snd_pcm_uframes_t pending = delay > 0 ? static_cast<snd_pcm_uframes_t>(delay) : 0;
  snd_pcm_uframes_t played = written > pending ? written - pending : 0;
  std::optional<uint64_t> last;
  while (!inFlight_.empty() && inFlight_.front().frames <= played) {
    played -= inFlight_.front().frames;
    last = inFlight_.front().sequence;
    inFlight_.pop_front();
  }
  if (last) device_->CompleteThrough(*last);
  return true;
}

void AlsaPlayer::Discard() {
  snd_pcm_drop(pcm_.get());
  snd_pcm_prepare(pcm_.get());
  inFlight_.clear();
  writing_.reset();
}

void AlsaPlayer::CompleteAllInFlight() {
  if (!inFlight_.empty()) device_->CompleteThrough(inFlight_.back().sequence);
  inFlight_.clear();
}

bool AlsaPlayer::Recover(int error) {
  // An underrun means everything written so far has been heard.
  if (error == -EPIPE) CompleteAllInFlight();
  return snd_pcm_recover(pcm_.get(), error, 1) == 0;
}

snd_pcm_format_t SampleFormat(const WAVEFORMATEX& format) {
  return format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
}

MMRESULT OpenFailure(int error) {
  switch (error) {
    case -EBUSY:
      return MMSYSERR_ALLOCATED;
    case -ENOMEM:
      return MMSYSERR_NOMEM;
    default:
      return MMSYSERR_NODRIVER;
  }
}

// Starts playing as soon as anything is written: a short block must be heard
// (and completed) without waiting for ALSA's buffer to fill.
int StartOnFirstFrame(snd_pcm_t* pcm) {
  snd_pcm_sw_params_t* params = nullptr;
  snd_pcm_sw_params_alloca(&params);
  if (int error = snd_pcm_sw_params_current(pcm, params); error < 0) return error;
  if (int error = snd_pcm_sw_params_set_start_threshold(pcm, params, 1); error < 0) return error;
  return snd_pcm_sw_params(pcm, params);
}

}  // namespace

OpenedPlayer OpenAlsaPlayer(const WAVEFORMATEX& format) {
  std::string name = Selection().Get();
  snd_pcm_t* raw = nullptr;
  if (int error = snd_pcm_open(&raw, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      error < 0) {
    return {OpenFailure(error), nullptr};
  }
  Pcm pcm(raw);
  if (snd_pcm_set_params(pcm.get(), SampleFormat(format), SND_PCM_ACCESS_RW_INTERLEAVED,
                         format.nChannels, format.nSamplesPerSec, 1, kLatencyMicroseconds) < 0) {
    return {WAVERR_BADFORMAT, nullptr};
  }
  if (StartOnFirstFrame(pcm.get()) < 0) return {MMSYSERR_ERROR, nullptr};
  return {MMSYSERR_NOERROR, std::make_unique<AlsaPlayer>(std::move(pcm), format)};
}

}  // namespace dvrplatform

extern "C" void TEST_WaveOutSetAlsaDevice(const char* name) {
  dvrplatform::Selection().Set(name);
}
