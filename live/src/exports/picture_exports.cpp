// Exports of the picture path: display and audio switches, flips and scaling,
// the motion copy and the volume.
#include "dvr/onwatch.h"
#include "live/src/frames/display_switch.h"
#include "live/src/frames/live_audio.h"
#include "live/src/frames/picture_settings.h"

namespace {

// No exception crosses the library boundary: f's result, or fallback.
template <typename R, typename F>
R Guarded(R fallback, F&& f) {
  try {
    return f();
  } catch (...) {
    return fallback;
  }
}

template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

extern "C" {

DVR_EXPORT void Switchdisplay(unsigned char show, unsigned char hide, unsigned char session, int withAudio) {
  Guarded([&] { onwatch::SwitchDisplay(show, hide, session, withAudio != 0); });
}

DVR_EXPORT int LiveImageFlip(unsigned char session, int flip) {
  return Guarded(0, [&] { return onwatch::FlipImage(session, flip); });
}

DVR_EXPORT int LiveResizeImage(const void* source, int sourceWidth, int sourceHeight, void* target, int targetWidth,
                               int targetHeight) {
  return Guarded(0, [&] {
    return onwatch::ResizeImage(source, sourceWidth, sourceHeight, target, targetWidth, targetHeight);
  });
}

DVR_EXPORT void LiveSwitchMapImageShow(unsigned char session, int show) {
  Guarded([&] { onwatch::SwitchMapImageShow(session, show); });
}

DVR_EXPORT void LiveSwitchMapEventShow(unsigned char session, int show) {
  Guarded([&] { onwatch::SetMapEventShow(session, show); });
}

DVR_EXPORT void LiveSetDetectStatus(unsigned char session, ...) {
  Guarded([&] { onwatch::WaitForPictureEnd(session); });
}

DVR_EXPORT int SetMotionSettingSwitch(unsigned char session, int on, void* buffer, HANDLE event) {
  return Guarded(0, [&] { return onwatch::SwitchMotionCopy(session, on != 0, buffer, event); });
}

DVR_EXPORT void LiveUpdateStatus(unsigned char session, unsigned char mode) {
  Guarded([&] { onwatch::RequestStatusRefresh(session, mode); });
}

DVR_EXPORT int SetTestMode(int mode) {
  return Guarded(mode, [&] { return onwatch::SetLibraryTestMode(mode); });
}

DVR_EXPORT void SetAudioVolume(unsigned short volume) {
  Guarded([&] { onwatch::SetLiveAudioVolume(volume); });
}

DVR_EXPORT void SetVolumeCtrl(int on) {
  Guarded([&] { onwatch::SetLiveVolumeControl(on != 0); });
}

DVR_EXPORT int bHasAudio(unsigned char session) {
  return Guarded(0, [&] { return onwatch::SessionHasAudio(session) ? 1 : 0; });
}

DVR_EXPORT void SwitchAudio(unsigned char session, int on, int remember) {
  Guarded([&] { onwatch::SwitchSessionAudio(session, on != 0, remember != 0); });
}

}  // extern "C"
