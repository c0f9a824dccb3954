// Live audio: the audio packets of the session that is heard go to the
// library's one audio output object; the volume and the volume control are
// its settings.
#pragma once

#include <cstdint>

namespace onwatch {

class LibraryState;

// Both channels at volume (0xFFFF full); applied at once with volume control
// on. Both are false when the library has no audio output.
bool SetLiveAudioVolume(LibraryState& state, uint16_t volume);
bool SetLiveVolumeControl(LibraryState& state, bool on);

}  // namespace onwatch
