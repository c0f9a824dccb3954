// Live audio: the audio packets of the session that is heard go to the
// library's one audio output object; the volume and the volume control are
// its settings.
#pragma once

#include <cstdint>

namespace onwatch {

// Both channels at volume (0xFFFF full); applied at once with volume control on.
void SetLiveAudioVolume(uint16_t volume);
void SetLiveVolumeControl(bool on);

}  // namespace onwatch
