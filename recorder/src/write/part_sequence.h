// The files of one recording, fed one frame record at a time: it begins the
// first part at the first key frame, re-counts stamps, starts a new part at a
// key frame when a part is full, keeps index, header and group file current
// and logs every new data file. It never waits on anything but the disk and
// the log database, and it works on the records in place (only their stamps
// change), so what it is given must stay put until the next Flush.
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dvr/recording_media.h"
#include "recorder/src/files/file_system.h"
#include "recorder/src/files/group_file.h"
#include "recorder/src/files/part_files.h"
#include "recorder/src/log/recording_log.h"
#include "recorder/src/write/arrival.h"
#include "recorder/src/write/index_builder.h"
#include "recorder/src/write/recording_plan.h"
#include "recorder/src/write/recording_status.h"
#include "recorder/src/write/stamp_rebaser.h"

namespace capturo {

class PartSequence {
 public:
  // recordingClockStart: local time at arrival time 0 of the records, the
  // start time of a recording whose first record has no device time.
  PartSequence(RecordingPlan plan, const SYSTEMTIME& recordingClockStart, FileSystem& fileSystem,
               RecordingLog& log, RecordingStatus& status);

  // Results below are 0 or the errno value of a failure; failedPath() then
  // names the file. After a failure only Abandon may follow.
  // Takes one record. The recording starts at its first record's device time.
  int Add(std::span<uint8_t> record, const Arrival& arrival);
  // Writes what Add took since the last Flush: data, then index, then header.
  int Flush();
  // Flushes the files to the disk.
  int Sync();
  // Flushes, completes the index and header of the last part and closes it.
  int Finish();
  // After a failure: cuts the files back to their last whole record, closes.
  void Abandon();

  const std::string& failedPath() const { return failedPath_; }

 private:
  int OpenPart(uint32_t recordingStamp, const DvrMediaFrameHeader& first);
  int CreateFirstPart(const DvrRecordingHeader& header);
  int ClosePart();
  bool PartIsFull(uint32_t recordingStamp) const;
  int Failed(int error, const std::string& path);
  void KeepWhatWasWritten(size_t wholeRecords);

  const RecordingPlan plan_;
  const SYSTEMTIME clockStart_;
  FileSystem& fileSystem_;
  RecordingLog& log_;
  RecordingStatus& status_;

  // The recording.
  bool started_ = false;
  uint32_t firstArrivalMs_ = 0;
  SYSTEMTIME recordingStart_{};  // device (else local) time of the first record
  StampRebaser rebaser_;
  std::string base_;             // folder and base name of every part's files
  int partNumber_ = -1;
  GroupFile group_;

  // The part being written.
  std::unique_ptr<PartFiles> part_;
  std::optional<IndexBuilder> index_;
  DvrRecordingHeader header_{};
  uint32_t partFirstStamp_ = 0;  // recording stamp of the part's first record
  uint8_t videoCodec_ = DVR_MEDIA_CODEC_MJPEG;
  bool partAnnounced_ = false;   // grouped, logged and shown in the status
  uint32_t flushedLastStamp_ = 0;  // the header's last stamp as last written

  // Taken since the last Flush.
  std::vector<iovec> pending_;
  uint64_t pendingBytes_ = 0;
  uint64_t pendingFrames_ = 0;
  std::vector<DvrIndexRecord> pendingIndex_;
  bool headerChanged_ = false;

  std::string failedPath_;
};

}  // namespace capturo
