// What plays the buffers of an open wave-out device. Two players exist: the
// ALSA writer, and the fake device that tests drive by hand. The device (see
// wave_device.h) owns the queue and the buffer states; a player only moves
// buffers from "queued" to "done".
#pragma once

#include <memory>

#include "dvr/platform.h"

namespace dvrplatform {

class WaveOutDevice;

class WavePlayer {
 public:
  virtual ~WavePlayer() = default;

  // The device now exists and may queue buffers. Called once, before any write.
  virtual void Start(const std::shared_ptr<WaveOutDevice>& device) = 0;
  // The device is closing: afterwards the player never touches it again.
  virtual void Stop() = 0;

  // Notifications from the device, made without its lock held.
  virtual void Written(const WAVEHDR& header) {}
  virtual void WasReset() {}
  virtual void VolumeSet(DWORD volume) {}
};

// An opened player, or the reason none could be opened.
struct OpenedPlayer {
  MMRESULT result = MMSYSERR_ERROR;
  std::unique_ptr<WavePlayer> player;
};

// True while tests have selected the fake device for later opens.
bool FakePlayerSelected();
OpenedPlayer OpenFakePlayer(const WAVEFORMATEX& format);
// Opens the ALSA device selected for later opens ("default" unless a test chose another).
OpenedPlayer OpenAlsaPlayer(const WAVEFORMATEX& format);

}  // namespace dvrplatform
