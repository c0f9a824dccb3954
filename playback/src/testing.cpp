// Test entry points.
#include "playback/src/testing.h"

#include "playback/src/library.h"

namespace rewindor::testing {

// Reads and resets the process-wide state held by the Library singleton. The reset does nothing
// while a player exists and leaves the audio settings object alone; without that object the volume
// reads 0 and the control flag false.
void ResetProcessState() {
  Library& library = Library::Instance();
  if (library.player()) return;
  library.process().keptEngine = nullptr;
  library.process().audio = AudioRouting{};
}

int CurrentAudioIndex() { return Library::Instance().process().audio.currentIndex; }

bool AudioEnabled() { return Library::Instance().process().audio.enabled; }

uint32_t AudioVolume() {
  const auto& settings = Library::Instance().process().audioSettings;
  return settings ? settings->Volume() : 0;
}

bool VolumeControl() {
  const auto& settings = Library::Instance().process().audioSettings;
  return settings && settings->VolumeControl();
}

}  // namespace rewindor::testing
