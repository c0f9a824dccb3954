// Entry points for the library's own tests: state that no export shows, and
// a way back to the state of a fresh process between tests. Not exported.
#pragma once

#include <cstdint>

namespace rewindor::testing {

// Forgets the engine kept from earlier initialisations and restores the
// audio routing of a fresh process. Only while the library is not initialised.
void ResetProcessState();

int CurrentAudioIndex();
bool AudioEnabled();
// The audio settings' volume (0 without a settings object).
uint32_t AudioVolume();
bool VolumeControl();

}  // namespace rewindor::testing
