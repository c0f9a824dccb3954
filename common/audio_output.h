// The wave-out player: plays blocks of PCM samples through the platform's
// wave-out device with a ring of ten 8192-byte buffers.
//
// Threads: Play, Open, Close and ApplyVolume run on the owner's thread(s) and
// must not run concurrently with each other (the owner serialises them); the
// device callback runs on the device's writer thread and only releases the
// free-buffers semaphore. SetVolume / SetVolumeControl may be called from any
// thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <span>

#include "dvr/platform.h"
#include "dvr/wave_format.h"

namespace dvr {

class AudioOutput {
 public:
  static constexpr int kBufferCount = 10;
  static constexpr uint32_t kBufferSize = 8192;

  // An object with no device, no buffers, volume 0, volume control off.
  static std::unique_ptr<AudioOutput> Create();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Allocates the ten buffers once; false when an allocation failed.
  bool AllocateBuffers();
  // Opens the default device for format; true when open (also when it was).
  bool Open(const DvrWaveFormat& format);
  // 1 when the block was queued, 0 when it was dropped. Opens the device
  // first when it is closed or the block's format differs from the open one.
  // A block longer than one buffer is split over as many buffers as it needs
  // (up to all ten; a longer one is cut there) and is queued whole or not at
  // all. An empty block has nothing to queue and returns 1. Allocates nothing.
  int Play(const DvrWaveFormat& format, std::span<const uint8_t> samples);
  // Sets the stored volume on the open device, with volume control on only.
  void ApplyVolume();
  // Stops playing, waits until the device has handed back every buffer and
  // closes it. No device callback runs against this object afterwards.
  void Close();

  bool IsOpen() const;
  // The last measured number of buffers still playing.
  uint8_t QueueDepth() const;
  void SetVolume(uint32_t volume);  // low 16 bits left, high 16 bits right
  uint32_t Volume() const;
  void SetVolumeControl(bool on);
  bool VolumeControl() const;

 private:
  struct Buffer {
    WAVEHDR header;
    std::array<uint8_t, kBufferSize> data;
  };

  AudioOutput();
  static void DeviceCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);
  // Queues one piece of at most kBufferSize bytes into the current buffer,
  // holding one free-buffer permit for it. False on a device error; the
  // permit is then still the caller's.
  bool QueuePiece(std::span<const uint8_t> piece);
  void WaitUntilDeviceIdle() const;

  // Owner's thread only.
  std::unique_ptr<std::array<Buffer, kBufferCount>> buffers_;
  HWAVEOUT device_ = nullptr;
  DvrWaveFormat format_{};
  int current_ = 0;
  uint8_t queueDepth_ = 0;
  bool open_ = false;

  // Shared with the device's writer thread, which only completes buffers:
  // one permit per buffer that is not queued, and the number of buffers whose
  // completion has not yet finished running. permits + inFlight is 10 except
  // for the instant inside a completion.
  std::counting_semaphore<kBufferCount> freeBuffers_{kBufferCount};
  std::atomic<int> inFlight_{0};

  // Any thread.
  std::atomic<uint32_t> volume_{0};
  std::atomic<bool> volumeControl_{false};
};

}  // namespace dvr
