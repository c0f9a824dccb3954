// The wave-out player: plays blocks of PCM samples through the platform's
// wave-out device with a ring of ten 8192-byte buffers.
//
// Threads: Play, Open, Close and ApplyVolume run on the owner's thread(s) and
// must not run concurrently with each other (the owner serialises them); the
// device callback runs on the device's writer thread and only releases the
// free-buffers semaphore. SetVolume / SetVolumeControl may be called from any
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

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
  // 1 when the block was queued, 0 when it was dropped.
  int Play(const DvrWaveFormat& format, std::span<const uint8_t> samples);
  void ApplyVolume();
  void Close();

  bool IsOpen() const;
  // The last measured number of buffers still playing.
  uint8_t QueueDepth() const;
  void SetVolume(uint32_t volume);  // low 16 bits left, high 16 bits right
  uint32_t Volume() const;
  void SetVolumeControl(bool on);
  bool VolumeControl() const;

 private:
  AudioOutput();
  // Device, format, buffers, semaphore and counters live here.
};

}  // namespace dvr
