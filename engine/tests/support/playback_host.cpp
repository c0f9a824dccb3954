// The playback library as a host drives it.
#include "engine/tests/support/playback_host.h"

#include <cstring>
#include <stdexcept>

#include "dvr/engine.h"
#include "engine/tests/support/numbered_pictures.h"

namespace dvrengine::testing {

// Plays recordings through the playback library and keeps what comes back. Pictures and play
// reports arrive through callbacks, window messages through Handle, and all three lists share one
// mutex because the callbacks may come from other threads. Messages move only while a test pumps,
// so a test calls Start, pumps until its condition holds, and then reads copies of the lists. The
// callbacks carry this object's address, so it must stay in place until the library is closed.
PlaybackHost::PlaybackHost(HMODULE databaseModule) {
  engine_ = DvrPlaybackEngineCreate();
  window_ = DvrCreateWindow();
  if (engine_ == nullptr || window_ == nullptr || PlaybackDllInitail(databaseModule, engine_) != 1) {
    throw std::runtime_error("the playback library does not start");
  }
  RegMsgHwnd(window_);
  const RewindorDisplayCallbackPair display{&OnDisplay, this};
  PlaybackSetCallback(&display);
  const RewindorPlayCallbackPair play{&OnPlay, this};
  PlaybackSetPlayCallback(&play);
}

PlaybackHost::~PlaybackHost() {
  // Closing the library comes first, as its callbacks point to this object and it uses the engine;
  // the window stays until its queue is drained.
  PlaybackDllClose();
  DvrPlaybackEngineDestroy(engine_);
  // Copies of download statuses the host did not read are its to free.
  MSG msg{};
  while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) Handle(msg);
  DvrDestroyWindow(window_);
}

int PlaybackHost::Start(const PlayList& list) {
  int index = 0;
  // PlaybackInitial hands out the slot and writes its index; the paths and time range must be in
  // the slot before PlaybackStart. A return of 0 stands for failure of either call.
  RewindorPlaySlot* slot = PlaybackInitial(static_cast<int>(list.files.size()), &index, list.kind, list.logId, 0);
  if (slot == nullptr) return 0;
  for (size_t k = 0; k < list.files.size(); ++k) {
    std::strncpy(slot->entries[k]->path, list.files[k].c_str(), DVR_PATH_SIZE - 1);
  }
  slot->timeRange = list.timeRange ? 1 : 0;
  slot->rangeStart = list.rangeStart;
  slot->hasRangeEnd = list.hasRangeEnd ? 1 : 0;
  slot->rangeEnd = list.rangeEnd;
  const int32_t noAudio = 0;
  int32_t position = 0;
  return PlaybackStart(index, nullptr, &noAudio, 0, &position, list.autoAdvance ? 1 : 0) == 1 ? index : 0;
}

int PlaybackHost::OnDisplay(void* user, const DvrDisplayRecord* record) {
  auto& host = *static_cast<PlaybackHost*>(user);
  HostPicture picture;
  // The time is taken before the number is read from the pixels, so that work does not count
  // towards the arrival time.
  picture.at = std::chrono::steady_clock::now();
  picture.number = ReadPictureNumber(static_cast<const uint8_t*>(record->pixels), record->width, record->height);
  picture.width = record->width;
  picture.height = record->height;
  picture.caption = record->name != nullptr ? record->name : "";
  std::lock_guard lock(host.mutex_);
  host.pictures_.push_back(std::move(picture));
  return 0;
}

void PlaybackHost::OnPlay(void* user, int index, int code, void* record) {
  auto& host = *static_cast<PlaybackHost*>(user);
  PlayReport report;
  report.index = index;
  report.code = code;
  // The code decides what record points to: the slot when a file failed to open, a frame info
  // record otherwise. Casting to the wrong one would read unrelated memory.
  if (code == REWINDOR_PLAY_OPEN_FAILED) {
    report.slotPath = static_cast<const RewindorPlaySlot*>(record)->currentPath;
  } else {
    report.info = *static_cast<const RewindorFrameInfo*>(record);
  }
  std::lock_guard lock(host.mutex_);
  host.reports_.push_back(std::move(report));
}

void PlaybackHost::Handle(const MSG& msg) {
  HostMessage kept{msg.message, msg.wParam, msg.lParam, {}};
  if (msg.message == REWINDOR_MSG_DOWNLOAD_STATUS && msg.lParam != 0) {
    auto* status = reinterpret_cast<DvrDownloadStatus*>(msg.lParam);
    // The status is copied before a downloaded copy is freed. The lParam kept beside it may then
    // point to freed memory, so tests read status instead.
    kept.status = *status;
    if (REWINDOR_DOWNLOAD_COPY(status->status)) GlobalFree(reinterpret_cast<HGLOBAL>(status));
  }
  {
    // The lock ends with this block, before PlaybackHandleError is called. The mutex is not
    // recursive, so a callback made during that call would otherwise block for ever.
    std::lock_guard lock(mutex_);
    messages_.push_back(kept);
  }
  if (msg.message == REWINDOR_MSG_SLOT && msg.wParam == REWINDOR_SLOT_EVENT) {
    // The event packs two values: an lParam of 0x00030102 gives 3 from bits 16 to 23 and 258 from
    // the low 16 bits.
    PlaybackHandleError(static_cast<uint8_t>(msg.lParam >> 16), static_cast<uint16_t>(msg.lParam & 0xFFFF));
  }
}

bool PlaybackHost::PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG msg{};
    while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) Handle(msg);
    // pred runs after the queue is emptied and without the lock held, so it may call Got, Count or
    // Pictures.
    if (pred()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return pred();
    // The waits are cut to 10 ms because pictures and play reports arrive without a window
    // message, and pred has to be asked again to notice them.
    DvrWaitMessage(window_, static_cast<DWORD>(std::min<long long>(left.count(), 10)));
  }
}

std::vector<HostPicture> PlaybackHost::Pictures() const {
  std::lock_guard lock(mutex_);
  return pictures_;
}

size_t PlaybackHost::PictureCount() const {
  std::lock_guard lock(mutex_);
  return pictures_.size();
}

std::vector<PlayReport> PlaybackHost::Reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

std::vector<HostMessage> PlaybackHost::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void PlaybackHost::Forget() {
  std::lock_guard lock(mutex_);
  pictures_.clear();
  reports_.clear();
  messages_.clear();
}

bool PlaybackHost::Got(UINT id, WPARAM wParam) const { return Count(id, wParam) > 0; }

size_t PlaybackHost::Count(UINT id, WPARAM wParam) const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const HostMessage& m : messages_) count += m.id == id && m.wParam == wParam ? 1 : 0;
  return count;
}

}  // namespace dvrengine::testing
