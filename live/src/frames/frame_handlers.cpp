// Takes a session's frame semaphore, then its data lock.
#include "live/src/frames/frame_handlers.h"

#include "live/src/state/library_state.h"

namespace onwatch {

namespace {
// Holds a frame semaphore for a scope.
class FrameGuard {
 public:
  // Blocks until the semaphore is free. A binary semaphore has no owner, so a thread that already
  // holds it and asks again waits forever.
  explicit FrameGuard(std::binary_semaphore& semaphore) : semaphore_(semaphore) { semaphore_.acquire(); }
  ~FrameGuard() { semaphore_.release(); }
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  std::binary_semaphore& semaphore_;
};
}  // namespace

int HandleRawImage(int n, long imageRecord) {
  // The shared_ptr keeps the session in existence for the whole call. It is declared before the
  // guard, so the semaphore is released while its session still exists.
  std::shared_ptr<Session> session = LibraryState::Get().sessions.Find(n);
  const auto* image = reinterpret_cast<const DvrLiveImage*>(imageRecord);
  if (!session || image == nullptr || session->statusOnly() || !session->running()) return 0;
  if (image->width <= 0 || image->height <= 0) return 0;
  DvrLiveSession& record = session->record();
  if (AtomicField(record.displayed).load() == 0) return 0;

  // Taken only after the checks, so a picture for a hidden or stopped session never waits here.
  // Locals are destroyed in reverse order, which releases the data lock before the semaphore.
  FrameGuard frame(session->frameSemaphore());
  AtomicField(record.frameWidth).store(image->width);
  AtomicField(record.frameHeight).store(image->height);
  AtomicField(record.warningPosted).store(0);
  std::lock_guard lock(session->dataLock());
  // Without a kept connect block only the session record takes the size and view.
  if (DvrConnectBlock* kept = session->keptConnect()) {
    kept->videoWidth = static_cast<uint16_t>(image->width);
    kept->videoHeight = static_cast<uint16_t>(image->height);
  }
  record.login.viewValue = image->viewValue;
  record.login.viewKind = image->viewKind;
  return 0;
}

int HandleBits(int n, long bitsRecord) {
  LibraryState& state = LibraryState::Get();
  std::shared_ptr<Session> session = state.sessions.Find(n);
  const auto* bits = reinterpret_cast<const DvrLiveBits*>(bitsRecord);
  if (!session || bits == nullptr || !session->running() || state.testMode.load() != 0) return 0;
  if (bits->recordingData == nullptr || session->lost()) return 0;
  return 0;
}

int HandleRawAudio(int n, long audioPacket) {
  LibraryState& state = LibraryState::Get();
  std::shared_ptr<Session> session = state.sessions.Find(n);
  // An unknown session and a stopped one both answer 1 before the packet is looked at, so a zero
  // packet gives 0 only for a running session.
  if (!session || !session->running()) return 1;  // not wanted
  if (!state.Audio() || audioPacket == 0) return 0;
  return 0;  // dropped: live audio playback is not part of this library yet
}

}  // namespace onwatch
