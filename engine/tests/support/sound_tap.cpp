// Keeping the sound packets on their way to the live library.
#include "engine/tests/support/sound_tap.h"

#include <atomic>
#include <cstring>

#include "dvr/onwatch.h"

namespace dvrengine::testing {

namespace {
// Copies sound packets on their way from the engine to the live library. The static callback finds
// the living tap through this pointer, stores the samples by session under the tap's mutex, and
// passes the call on whether or not a tap exists.
std::atomic<SoundTap*> current{nullptr};
}

SoundTap::SoundTap() { current.store(this); }

SoundTap::~SoundTap() { current.store(nullptr); }

bool SoundTap::Install(DvrLiveEngine* engine) {
  // Only the sound entry is replaced; the other three go straight to the library.
  const DvrLiveCallbacks table{&QIV_GetBits, &GetRawAudio, &QIV_GetRawImage, &QIV_GetCallError};
  return engine != nullptr && engine->vtbl->registerCallbacks(engine, &table) == 1;
}

std::vector<SoundBlock> SoundTap::Heard(int session) const {
  std::lock_guard lock(mutex_);
  return session >= 1 && session <= 16 ? heard_[static_cast<size_t>(session)] : std::vector<SoundBlock>{};
}

int SoundTap::GetRawAudio(unsigned char session, long record, long ignored) {
  SoundTap* self = current.load();
  const auto* packet = reinterpret_cast<const DvrLiveAudioPacket*>(record);
  if (self != nullptr && packet != nullptr && packet->samples != nullptr && session >= 1 && session <= 16) {
    // length counts bytes, so 320 bytes make 160 samples, and an odd last byte is left out.
    SoundBlock samples(packet->length / sizeof(int16_t));
    std::memcpy(samples.data(), packet->samples, samples.size() * sizeof(int16_t));
    std::lock_guard lock(self->mutex_);
    self->heard_[session].push_back(std::move(samples));
  }
  return QIV_GetRawAudio(session, record, ignored);
}

}  // namespace dvrengine::testing
