// The writer thread of a session's recording.
#include "recorder/src/write/session_recording.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "recorder/src/write/part_sequence.h"

namespace capturo {
namespace {

// Moves records from the threads that offer them through a ring to one writer thread, which adds
// each batch to the part files, flushes it and syncs at intervals. The atomic state decides
// whether offers are taken; a stop request or a failure changes it and then closes the ring. After
// a stop request the writer drains the ring and finishes the files; after a failure it maps the
// errno to a reason and abandons them.
int ReasonFor(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return CAPTURO_REASON_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EEXIST:
      return CAPTURO_REASON_NOT_WRITABLE;
    default:
      return CAPTURO_REASON_WRITE_ERROR;
  }
}

std::string ErrorText(int error) {
  char buffer[128];
  // The GNU strerror_r returns the text, which need not lie in buffer, so its result is used.
  return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace

SessionRecording::SessionRecording(RecordingPlan plan, FileSystem& fileSystem, RecordingLog& log, Clock& clock)
    : fileSystem_(fileSystem),
      log_(log),
      clock_(clock),
      session_(plan.session),
      steadyStartMs_(clock.SteadyMs()),
      ring_(kQueueBytes) {
  status_.SetMessage("session " + std::to_string(session_) + ": recording to " + plan.deviceFolder);
  // The message above is built first because plan is moved away here. The local time is read on
  // this thread, close to steadyStartMs_, as it stands for arrival time 0.
  writer_ = std::thread(&SessionRecording::Run, this, std::move(plan), clock.LocalNow());
}

SessionRecording::~SessionRecording() { Stop(); }

bool SessionRecording::Offer(std::span<const uint8_t> record, const DvrMediaFrameHeader& header,
                             int64_t deviceTimeMs) {
  if (status_.state.load() != CAPTURO_STATE_RECORDING) return false;
  const bool video = header.kind == DVR_MEDIA_KIND_VIDEO;
  const bool key = video && (header.flags & DVR_MEDIA_FLAG_KEY_FRAME) != 0;
  // A picture that depends on a dropped one is refused even when the ring has room again. Sound
  // and key frames still get their try.
  if (video && !key && videoDroppedUntilKey_.load()) {
    status_.framesDropped.fetch_add(1);
    return false;
  }
  const Arrival arrival{static_cast<uint32_t>(clock_.SteadyMs() - steadyStartMs_), deviceTimeMs};
  switch (ring_.Offer(record, arrival)) {
    case FrameRing::Push::kQueued:
      if (key) videoDroppedUntilKey_.store(false);
      return true;
    case FrameRing::Push::kNoRoom:
      status_.framesDropped.fetch_add(1);
      if (video) videoDroppedUntilKey_.store(true);
      return false;
    case FrameRing::Push::kClosed:
      break;
  }
  return false;
}

bool SessionRecording::RequestStop() {
  int recording = CAPTURO_STATE_RECORDING;
  // Only a running recording becomes idle, so a stop after a failure keeps STOPPED and its reason.
  const bool wasRecording = status_.state.compare_exchange_strong(recording, CAPTURO_STATE_IDLE);
  ring_.Close();
  return wasRecording;
}

void SessionRecording::Join() {
  std::lock_guard lock(joinMutex_);
  if (writer_.joinable()) writer_.join();
}

void SessionRecording::StopWithFailure(int error, const std::string& path) {
  // The state changes first, so that the session tells the truth while the
  // files are still being cut back.
  status_.reason.store(ReasonFor(error));
  // The reason is already stored, so a thread that sees this state also finds why.
  status_.state.store(CAPTURO_STATE_STOPPED);
  ring_.Close();
  status_.SetMessage("session " + std::to_string(session_) + ": recording stopped: " + path + ": " +
                     ErrorText(error));
}

void SessionRecording::Run(RecordingPlan plan, SYSTEMTIME clockStart) {
  PartSequence parts(std::move(plan), clockStart, fileSystem_, log_, status_);
  std::vector<FrameRing::Queued> taken;
  int64_t lastSyncMs = clock_.SteadyMs();
  int error = 0;
  for (;;) {
    // Read before taking: once closed, one Take sees everything ever queued.
    const bool closing = ring_.closed();
    ring_.Take(kWriteInterval, taken);
    for (const FrameRing::Queued& queued : taken) {
      if ((error = parts.Add(queued.record, queued.arrival)) != 0) break;
    }
    if (error == 0) error = parts.Flush();
    // The parts point into the ring's records until Flush has written them, so their room is given
    // back only now.
    ring_.Release();
    if (error == 0 && clock_.SteadyMs() - lastSyncMs >= kSyncIntervalMs) {
      error = parts.Sync();
      lastSyncMs = clock_.SteadyMs();
    }
    // A closing round that still took records is followed by another; only an empty one ends the
    // loop.
    if (error != 0 || (closing && taken.empty())) break;
  }
  if (error == 0) error = parts.Finish();
  if (error != 0) {
    StopWithFailure(error, parts.failedPath());
    parts.Abandon();
  } else {
    status_.SetMessage("session " + std::to_string(session_) + ": recording stopped");
  }
  ring_.Discard();
}

}  // namespace capturo
