// The player and the process-wide state around it.
#include "playback/src/player.h"

namespace rewindor {

void ProcessState::SetVolume(int32_t volume) {
  if (!audioSettings) return;
  // Volume 0x12345678 gives channel 0x5678 and the setting 0x56785678.
  const uint32_t channel = static_cast<uint32_t>(volume) & 0xFFFFu;
  audioSettings->SetVolume(channel | (channel << 16));
  audioSettings->ApplyVolume();
}

void Player::ReportToPlayCallback(int index, int code, void* record) const {
  // Fetched once, so the test and the call use the same callback; without one the report is
  // dropped.
  if (auto callback = playCallback_.Get(); callback && callback->callback) {
    callback->callback(callback->user, index, code, record);
  }
}

}  // namespace rewindor
