// Flip, resize, the map event flag, the motion copy, the status refresh and the test mode.
#include "live/src/frames/picture_settings.h"

#include "live/src/state/library_state.h"

namespace onwatch {

namespace {
// The engine's pixel formats of LiveResizeImage: from format 1 to format 2.
constexpr int kResizeSourceFormat = 1;
constexpr int kResizeTargetFormat = 2;
}  // namespace

int FlipImage(LibraryState& state, int n, int flip) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session) return 0;
  // The engine is asked first, without the data lock held; on any answer but 1 the stored flip
  // stays as it was.
  if (state.CurrentEngine().Control(n, DVR_CONTROL_IMAGE_FLIP, flip) != 1) return 0;
  // Kept for the next StartRun, which tells a new connection.
  dvr::MutexLock lock(session->dataLock());
  session->record().login.imageFlip = static_cast<uint8_t>(flip);
  return 1;
}

int ResizeImage(const LibraryState& state, const void* source, int sourceWidth, int sourceHeight, void* target,
                int targetWidth, int targetHeight) {
  // Buffer capacities are not passed in, so the caller must make both buffers large enough for the
  // sizes given.
  if (source == nullptr || target == nullptr || sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 ||
      targetHeight <= 0) {
    return 0;
  }
  const int answer = state.CurrentEngine().ScaleImage(
      kResizeSourceFormat, kResizeTargetFormat, source, sourceWidth, sourceHeight, target, targetWidth, targetHeight);
  return answer == 1 ? 1 : 0;
}

void SetMapEventShow(LibraryState& state, int n, int show) {
  if (std::shared_ptr<Session> session = state.sessions.Find(n)) {
    AtomicField(session->record().mapEventShow).store(show);
  }
}

void WaitForPictureEnd(LibraryState& state, int n) {
  if (std::shared_ptr<Session> session = state.sessions.Find(n)) {
    // Getting the lock means the picture in progress has ended; the next one may start right
    // after. The display callback runs under this lock, so a call from there cannot see its own
    // picture end.
    dvr::MutexLock between(session->frameLock());
  }
}

int SwitchMotionCopy(LibraryState& state, int n, bool on, void* buffer, HANDLE event) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session) return 0;
  // Pictures are copied under this lock, so none meets a new buffer with an old event, and once
  // switching off returns, none still writes to the old buffer.
  dvr::MutexLock between(session->frameLock());
  DvrLiveSession& record = session->record();
  record.motionCopyOn = on ? 1 : 0;
  record.motionCopyBuffer = on ? buffer : nullptr;
  record.motionCopyEvent = on ? event : nullptr;
  return 1;
}

void RequestStatusRefresh(LibraryState& state, int n, int mode) {
  if (mode != 0) return;
  if (std::shared_ptr<Session> session = state.sessions.Find(n)) {
    // Stays set until TrackDvrStatus clears it, reporting the PTZ state even if unchanged; several
    // requests before that give one report.
    AtomicField(session->record().refreshRequest).store(1);
  }
}

int SetLibraryTestMode(LibraryState& state, int mode) {
  state.testMode.store(mode);
  return mode;
}

}  // namespace onwatch
