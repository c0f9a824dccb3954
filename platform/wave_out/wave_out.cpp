// The waveOut* functions: argument checks, the registry of open devices, and
// the choice of player (ALSA, or the fake device when a test selected it).
// The device behind a handle does the work (wave_device.h).
#include <memory>
#include <new>
#include <utility>

#include "common/export_boundary.h"
#include "dvr/platform.h"
#include "platform/process_wide.h"
#include "platform/registry.h"
#include "platform/wave_out/wave_device.h"
#include "platform/wave_out/wave_player.h"

namespace dvrplatform {
namespace {

using DeviceRegistry = Registry<std::shared_ptr<WaveOutDevice>>;

DeviceRegistry& Devices() { return ProcessWide<DeviceRegistry>(); }

std::shared_ptr<WaveOutDevice> FindDevice(HWAVEOUT handle) {
  return Devices().Find(KeyOf(handle));
}

// Plain PCM the output can play: 8-bit unsigned or 16-bit signed samples,
// mono or stereo, whole frames.
bool IsPlayableFormat(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (format.nChannels != 1 && format.nChannels != 2) return false;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
  if (format.nSamplesPerSec == 0) return false;
  return format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

bool IsHeader(const WAVEHDR* header, UINT headerSize) {
  return header && headerSize >= sizeof(WAVEHDR);
}

// No exception crosses the C boundary; running out of memory is a result.
template <class Call>
MMRESULT Guarded(Call&& call) {
  return dvr::AtBoundary<MMRESULT>(MMSYSERR_ERROR, MMSYSERR_NOMEM, std::forward<Call>(call));
}

// Looks the handle up, checks the header, then runs the call on the device.
template <class Call>
MMRESULT WithHeader(HWAVEOUT handle, WAVEHDR* header, UINT headerSize, Call&& call) {
  auto device = FindDevice(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!IsHeader(header, headerSize)) return MMSYSERR_INVALPARAM;
  return Guarded([&] { return call(*device, *header); });
}

MMRESULT Open(HWAVEOUT* handleOut, const WAVEFORMATEX& format, WaveCallback callback) {
  OpenedPlayer opened = FakePlayerSelected() ? OpenFakePlayer(format) : OpenAlsaPlayer(format);
  if (opened.result != MMSYSERR_NOERROR) return opened.result;
  auto key = NewHandleValue();
  auto handle = reinterpret_cast<HWAVEOUT>(key);
  auto device = std::make_shared<WaveOutDevice>(handle, format, callback, std::move(opened.player));
  Devices().Insert(key, device);
  try {
    device->Start();
  } catch (...) {
    Devices().Take(key);
    throw;
  }
  *handleOut = handle;
  return MMSYSERR_NOERROR;
}

}  // namespace
}  // namespace dvrplatform

using dvrplatform::FindDevice;
using dvrplatform::Guarded;
using dvrplatform::WaveOutDevice;
using dvrplatform::WithHeader;

extern "C" {

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (!device) return MMSYSERR_INVALPARAM;
  *device = nullptr;
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (!format) return MMSYSERR_INVALPARAM;
  dvrplatform::WaveCallback notify;
  if (flags == CALLBACK_FUNCTION) {
    if (callback == 0) return MMSYSERR_INVALPARAM;
    notify = {reinterpret_cast<DvrWaveOutProc>(callback), instance};
  } else if (flags != CALLBACK_NULL) {
    return MMSYSERR_INVALPARAM;  // no window, thread or event callbacks here
  }
  if (!dvrplatform::IsPlayableFormat(*format)) return WAVERR_BADFORMAT;
  return Guarded([&] { return dvrplatform::Open(device, *format, notify); });
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
  return WithHeader(device, header, headerSize,
                    [](WaveOutDevice& open, WAVEHDR& h) { return open.Prepare(h); });
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
  return WithHeader(device, header, headerSize,
                    [](WaveOutDevice& open, WAVEHDR& h) { return open.Unprepare(h); });
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT headerSize) {
  return WithHeader(device, header, headerSize,
                    [](WaveOutDevice& open, WAVEHDR& h) { return open.Write(h); });
}

MMRESULT waveOutReset(HWAVEOUT device) {
  auto open = FindDevice(device);
  if (!open) return MMSYSERR_INVALHANDLE;
  return Guarded([&] { return open->Reset(); });
}

MMRESULT waveOutClose(HWAVEOUT device) {
  auto open = FindDevice(device);
  if (!open) return MMSYSERR_INVALHANDLE;
  MMRESULT result = Guarded([&] { return open->Close(); });
  if (result == MMSYSERR_NOERROR) dvrplatform::Devices().Take(dvrplatform::KeyOf(device));
  return result;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  auto open = FindDevice(device);
  if (!open) return MMSYSERR_INVALHANDLE;
  return Guarded([&] { return open->SetVolume(volume); });
}

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
  auto open = FindDevice(device);
  if (!open) return MMSYSERR_INVALHANDLE;
  if (!volume) return MMSYSERR_INVALPARAM;
  return open->GetVolume(*volume);
}

}  // extern "C"
