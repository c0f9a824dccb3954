// One recording of one session: the queue the engine's threads hand records
// to, and the writer thread that writes them (PartSequence). Handing over
// never waits for the disk; when the queue is full the record is dropped and
// counted, and video stays dropped until a key frame fits again, so that what
// is written can still be decoded.
//
// Lock order: none is held while another is taken (the ring, the status and
// the join lock are each taken alone).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

#include "dvr/recording_media.h"
#include "recorder/src/files/file_system.h"
#include "recorder/src/log/recording_log.h"
#include "recorder/src/write/clock.h"
#include "recorder/src/write/frame_ring.h"
#include "recorder/src/write/recording_plan.h"
#include "recorder/src/write/recording_status.h"

namespace capturo {

class SessionRecording {
 public:
  // Bytes of records a session may have waiting for the disk.
  static constexpr size_t kQueueBytes = 4u << 20;
  // The writer writes what is queued at least this often.
  static constexpr std::chrono::milliseconds kWriteInterval{50};
  // And flushes the files to the disk this often.
  static constexpr int64_t kSyncIntervalMs = 1000;

  // Starts the writer thread; the recording begins at the first key frame.
  SessionRecording(RecordingPlan plan, FileSystem& fileSystem, RecordingLog& log, Clock& clock);
  ~SessionRecording();
  SessionRecording(const SessionRecording&) = delete;
  SessionRecording& operator=(const SessionRecording&) = delete;

  // Any thread. Queues record (whose header is checked) with the device time
  // it came with (Arrival::kNoDeviceTime: none), unless the recording has
  // stopped or the queue is full. True when queued.
  bool Offer(std::span<const uint8_t> record, const DvrMediaFrameHeader& header, int64_t deviceTimeMs);

  // Any thread, never waits: refuses further records; the writer writes what
  // is queued and closes the files. True when it was recording until now.
  bool RequestStop();
  // Waits for the writer to end. Not on an engine thread.
  void Join();
  void Stop() {
    RequestStop();
    Join();
  }

  int state() const { return status_.state.load(); }
  int reason() const { return status_.reason.load(); }
  const RecordingStatus& status() const { return status_; }
  RecordingStatus& status() { return status_; }

 private:
  void Run(RecordingPlan plan, SYSTEMTIME clockStart);
  void StopWithFailure(int error, const std::string& path);

  FileSystem& fileSystem_;
  RecordingLog& log_;
  Clock& clock_;
  const int session_;
  const int64_t steadyStartMs_;
  RecordingStatus status_;
  FrameRing ring_;
  std::atomic<bool> videoDroppedUntilKey_{false};
  std::mutex joinMutex_;
  std::thread writer_;  // started last: everything above exists before it runs
};

}  // namespace capturo
