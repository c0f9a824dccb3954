// The wave-out player: a ring of ten buffers in front of the platform's
// wave-out device, bounded by a free-buffers semaphore.
//
// The device's writer thread touches only freeBuffers_ and inFlight_ (in the
// completion callback). Close resets the device and waits until inFlight_ is
// 0, so that no completion runs once the buffers and the object may go.
#include "common/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace dvr {
namespace {

constexpr auto kBufferWait = std::chrono::milliseconds(10);

// Answers after which the device is unusable for this block.
bool IsDeviceError(MMRESULT result) {
  return result == MMSYSERR_INVALHANDLE || result == MMSYSERR_NODRIVER || result == MMSYSERR_NOMEM;
}

// The trailing four bytes travel with the format but do not make it differ.
bool SameFormat(const DvrWaveFormat& a, const DvrWaveFormat& b) {
  return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
         a.avgBytesPerSec == b.avgBytesPerSec && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample;
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Create() { return std::unique_ptr<AudioOutput>(new AudioOutput()); }

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::AllocateBuffers() {
  if (buffers_) return true;
  try {
    buffers_ = std::make_unique<std::array<Buffer, kBufferCount>>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Buffer& buffer : *buffers_) {
    buffer.header.lpData = reinterpret_cast<char*>(buffer.data.data());
    buffer.header.dwBufferLength = kBufferSize;
  }
  return true;
}

bool AudioOutput::Open(const DvrWaveFormat& format) {
  if (open_) return true;
  format_ = format;
  const WAVEFORMATEX wave{format.formatTag,  format.channels,      format.samplesPerSec, format.avgBytesPerSec,
                          format.blockAlign, format.bitsPerSample, 0};
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(&AudioOutput::DeviceCallback),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    open_ = false;
    return false;
  }
  device_ = device;
  waveOutSetVolume(device_, volume_.load());
  open_ = true;
  current_ = 0;
  return true;
}

int AudioOutput::Play(const DvrWaveFormat& format, std::span<const uint8_t> samples) {
  if (!buffers_) return 0;
  if (open_ && !SameFormat(format, format_)) Close();
  if (!open_ && !Open(format)) return 0;

  const size_t capacity = size_t{kBufferCount} * kBufferSize;
  samples = samples.first(std::min(samples.size(), capacity));
  const int pieces = static_cast<int>((samples.size() + kBufferSize - 1) / kBufferSize);

  // The whole block waits at most 10 ms for the buffers it needs, so that a
  // device that falls behind never stalls the caller for longer.
  const auto deadline = std::chrono::steady_clock::now() + kBufferWait;
  int permits = 0;
  while (permits < pieces && freeBuffers_.try_acquire_until(deadline)) ++permits;
  if (permits < pieces) {
    freeBuffers_.release(permits);
    return 0;
  }
  for (int i = 0; i < pieces; ++i) {
    const std::span<const uint8_t> rest = samples.subspan(size_t(i) * kBufferSize);
    if (!QueuePiece(rest.first(std::min<size_t>(rest.size(), kBufferSize)))) {
      // Pieces already queued play on; the block as a whole was not queued.
      freeBuffers_.release(pieces - i);
      return 0;
    }
  }
  return 1;
}

bool AudioOutput::QueuePiece(std::span<const uint8_t> piece) {
  // Hand the older buffers back from the oldest to the newest; the first one
  // the device still plays tells how many are queued ahead of this piece.
  queueDepth_ = 0;
  for (int age = kBufferCount - 1; age >= 1; --age) {
    Buffer& older = (*buffers_)[(current_ - age + kBufferCount) % kBufferCount];
    const MMRESULT result = waveOutUnprepareHeader(device_, &older.header, sizeof(WAVEHDR));
    if (IsDeviceError(result)) return false;
    if (result == WAVERR_STILLPLAYING) {
      queueDepth_ = static_cast<uint8_t>(age);
      break;
    }
  }

  Buffer& buffer = (*buffers_)[current_];
  std::memcpy(buffer.data.data(), piece.data(), piece.size());
  buffer.header.dwBufferLength = static_cast<DWORD>(piece.size());
  buffer.header.dwFlags = 0;
  buffer.header.dwLoops = 0;
  if (IsDeviceError(waveOutPrepareHeader(device_, &buffer.header, sizeof(WAVEHDR)))) return false;

  // Counted before the write: the completion may run before waveOutWrite
  // returns.
  inFlight_.fetch_add(1);
  if (waveOutWrite(device_, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    // Not queued: no completion will come for it.
    inFlight_.fetch_sub(1);
    return false;
  }
  current_ = (current_ + 1) % kBufferCount;
  return true;
}

void AudioOutput::DeviceCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto* self = reinterpret_cast<AudioOutput*>(instance);
  self->freeBuffers_.release();
  // The last access to the object: once inFlight_ reaches 0, Close may let
  // the object go.
  self->inFlight_.fetch_sub(1, std::memory_order_release);
}

void AudioOutput::WaitUntilDeviceIdle() const {
  while (inFlight_.load(std::memory_order_acquire) != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void AudioOutput::Close() {
  if (open_) {
    // Reset completes every queued buffer; only then can the headers be
    // handed back and the device closed.
    waveOutReset(device_);
    WaitUntilDeviceIdle();
    if (buffers_) {
      for (Buffer& buffer : *buffers_) waveOutUnprepareHeader(device_, &buffer.header, sizeof(WAVEHDR));
    }
    waveOutClose(device_);
    device_ = nullptr;
  }
  current_ = 0;
  open_ = false;
}

void AudioOutput::ApplyVolume() {
  if (volumeControl_.load() && open_) waveOutSetVolume(device_, volume_.load());
}

bool AudioOutput::IsOpen() const { return open_; }
uint8_t AudioOutput::QueueDepth() const { return queueDepth_; }
void AudioOutput::SetVolume(uint32_t volume) { volume_.store(volume); }
uint32_t AudioOutput::Volume() const { return volume_.load(); }
void AudioOutput::SetVolumeControl(bool on) { volumeControl_.store(on); }
bool AudioOutput::VolumeControl() const { return volumeControl_.load(); }

}  // namespace dvr
