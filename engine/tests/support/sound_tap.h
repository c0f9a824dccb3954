// The sound the engine hands to the live library, heard on its way: a tap
// registered as the engine's callbacks in the library's place keeps the PCM
// of every sound packet and passes each call on to the library's own export,
// so the library works as it would without it. The live callbacks carry no
// user value, so one tap serves the whole test program.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "dvr/engine.h"

namespace dvrengine::testing {

using SoundBlock = std::vector<int16_t>;  // one sound packet's samples

class SoundTap {
 public:
  SoundTap();   // becomes the tap the callbacks write to
  ~SoundTap();
  SoundTap(const SoundTap&) = delete;
  SoundTap& operator=(const SoundTap&) = delete;

  // Puts the tap between engine and the live library; after LiveDllInitial,
  // which registered the library's own callbacks. false when refused.
  bool Install(DvrLiveEngine* engine);
  // The sound packets of session (1..16) heard so far, oldest first.
  std::vector<SoundBlock> Heard(int session) const;

 private:
  static int GetRawAudio(unsigned char session, long record, long ignored);

  mutable std::mutex mutex_;
  std::vector<std::vector<SoundBlock>> heard_ = std::vector<std::vector<SoundBlock>>(17);
};

}  // namespace dvrengine::testing
