// Exports of the picture path: display and audio switches, flips and scaling,
// the motion copy and the volume.
#include "dvr/onwatch.h"
#include "live/src/exports/with_library.h"
#include "live/src/frames/display_switch.h"
#include "live/src/frames/live_audio.h"
#include "live/src/frames/picture_settings.h"

using onwatch::LibraryState;
using onwatch::WithLibrary;

extern "C" {

// Translates the C arguments of the picture and audio switches into calls on the shared library
// state, keeping nothing itself. Integer flags become bool where only on or off matters, and
// yes-or-no results become 1 or 0. If a call throws, the exports with a result return 0, except
// SetTestMode, which returns the requested mode.
DVR_EXPORT void Switchdisplay(unsigned char show, unsigned char hide, unsigned char session, int withAudio) {
  WithLibrary([&](LibraryState& state) { onwatch::SwitchDisplay(state, show, hide, session, withAudio != 0); });
}

// flip goes through as a number, not as on or off, so its exact value reaches FlipImage.
DVR_EXPORT int LiveImageFlip(unsigned char session, int flip) {
  return WithLibrary(0, [&](LibraryState& state) { return onwatch::FlipImage(state, session, flip); });
}

DVR_EXPORT int LiveResizeImage(const void* source, int sourceWidth, int sourceHeight, void* target, int targetWidth,
                               int targetHeight) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::ResizeImage(state, source, sourceWidth, sourceHeight, target, targetWidth, targetHeight);
  });
}

// show is likewise not reduced to 0 or 1, here and in LiveSwitchMapEventShow.
DVR_EXPORT void LiveSwitchMapImageShow(unsigned char session, int show) {
  WithLibrary([&](LibraryState& state) { onwatch::SwitchMapImageShow(state, session, show); });
}

DVR_EXPORT void LiveSwitchMapEventShow(unsigned char session, int show) {
  WithLibrary([&](LibraryState& state) { onwatch::SetMapEventShow(state, session, show); });
}

// Arguments after session are accepted but never read; the call does nothing except run
// WaitForPictureEnd for that session.
DVR_EXPORT void LiveSetDetectStatus(unsigned char session, ...) {
  WithLibrary([&](LibraryState& state) { onwatch::WaitForPictureEnd(state, session); });
}

// buffer and event are handed on even when on is 0.
DVR_EXPORT int SetMotionSettingSwitch(unsigned char session, int on, void* buffer, HANDLE event) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::SwitchMotionCopy(state, session, on != 0, buffer, event);
  });
}

DVR_EXPORT void LiveUpdateStatus(unsigned char session, unsigned char mode) {
  WithLibrary([&](LibraryState& state) { onwatch::RequestStatusRefresh(state, session, mode); });
}

// With mode as the failure value, a caller cannot tell a throw from a call that returned the same
// mode.
DVR_EXPORT int SetTestMode(int mode) {
  return WithLibrary(mode, [&](LibraryState& state) { return onwatch::SetLibraryTestMode(state, mode); });
}

DVR_EXPORT int SetAudioVolume(int32_t volume) {
  return WithLibrary(0, [&](LibraryState& state) {
    // Only the low 16 bits of volume are used: 0x12345 arrives as 0x2345.
    return onwatch::SetLiveAudioVolume(state, static_cast<uint16_t>(volume)) ? 1 : 0;
  });
}

DVR_EXPORT int SetVolumeCtrl(int on) {
  return WithLibrary(0, [&](LibraryState& state) { return onwatch::SetLiveVolumeControl(state, on != 0) ? 1 : 0; });
}

// A 0 means either that SessionHasAudio said no or that the call threw.
DVR_EXPORT int bHasAudio(unsigned char session) {
  return WithLibrary(0, [&](LibraryState& state) { return onwatch::SessionHasAudio(state, session) ? 1 : 0; });
}

DVR_EXPORT void SwitchAudio(unsigned char session, int on, int remember) {
  WithLibrary([&](LibraryState& state) { onwatch::SwitchSessionAudio(state, session, on != 0, remember != 0); });
}

}  // extern "C"
