// A recording's parts, written record by record.
#include "recorder/src/write/part_sequence.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "recorder/src/files/recording_paths.h"
#include "recorder/src/media/civil_time.h"
#include "recorder/src/media/frame_record.h"

namespace capturo {
namespace {

// Index offsets are 32-bit: a part is full well before its records pass them.
constexpr uint64_t kLargestPartBytes = 0xF0000000u;

// Splits a stream of records into part files, each with a data file, an index and a header that is
// rewritten as the part grows. Add checks and restamps a record and queues it; Flush writes the
// queue as data, then index, then header. The queue points into the caller's memory, so Flush must
// run before that memory is released. ClosePart completes the index, flushes and syncs, while
// Abandon gives up what is still queued.
uint8_t StreamKindFor(uint8_t codec, bool audio) {
  if (codec == DVR_MEDIA_CODEC_H264) return audio ? DVR_STREAM_KIND_H264_AUDIO : DVR_STREAM_KIND_H264;
  return audio ? DVR_STREAM_KIND_MJPEG_AUDIO : DVR_STREAM_KIND_MJPEG;
}

}  // namespace

PartSequence::PartSequence(RecordingPlan plan, const SYSTEMTIME& recordingClockStart, FileSystem& fileSystem,
                           RecordingLog& log, RecordingStatus& status)
    : plan_(std::move(plan)), clockStart_(recordingClockStart), fileSystem_(fileSystem), log_(log), status_(status) {}

// Remembers which file failed and passes the error through, so callers can report both with one
// return.
int PartSequence::Failed(int error, const std::string& path) {
  failedPath_ = path;
  return error;
}

bool PartSequence::PartIsFull(uint32_t recordingStamp) const {
  // Queued bytes are not in the file yet but will be, so they count towards the limit.
  const uint64_t size = part_->dataSize() + pendingBytes_;
  if (size >= kLargestPartBytes) return true;
  if (plan_.splitBytes != 0 && size >= plan_.splitBytes) return true;
  // The stamps are unsigned: without the comparison, a stamp before the part's first one would
  // wrap to a huge difference and split at once.
  return plan_.splitMs != 0 && recordingStamp >= partFirstStamp_ && recordingStamp - partFirstStamp_ >= plan_.splitMs;
}

// Returns 0 also for records it leaves out, which are damaged ones, those before the first key
// frame and those that no longer fit; an error means a file operation failed. The record is
// changed in place.
int PartSequence::Add(std::span<uint8_t> record, const Arrival& arrival) {
  if (!PayloadIntact(record)) {
    status_.framesDamaged.fetch_add(1);
    return 0;
  }
  const DvrMediaFrameHeader header = *ReadFrameHeader(record.data());
  const bool video = header.kind == DVR_MEDIA_KIND_VIDEO;
  const bool key = IsKeyVideo(header);
  if (!part_ && !key) return 0;  // every part begins with a key frame
  if (!started_) {
    started_ = true;
    firstArrivalMs_ = arrival.elapsedMs;
    // The start is fixed once, by the first key frame: the device's time if known, otherwise the
    // recorder's clock at the start plus the time until this record arrived.
    recordingStart_ = arrival.deviceTimeMs != Arrival::kNoDeviceTime ? FromMilliseconds(arrival.deviceTimeMs)
                                                                      : AddMilliseconds(clockStart_, arrival.elapsedMs);
  }
  const uint32_t stamp = rebaser_.Next(header.stampMs, arrival.elapsedMs - firstArrivalMs_);
  // Parts split only at key frames, so each can be played by itself; a part therefore grows past
  // its limit until the next key frame comes.
  if (part_ && key && PartIsFull(stamp)) {
    if (const int error = ClosePart()) return error;
  }
  if (!part_) {
    if (const int error = OpenPart(stamp, header)) return error;
  }
  const uint64_t offset = part_->dataSize() + pendingBytes_;
  // Index offsets have 32 bits. Splitting is due from 0xF0000000 bytes, which leaves 268435455
  // bytes for a key frame to arrive before records are dropped here.
  if (offset + record.size() > UINT32_MAX) {
    status_.framesDropped.fetch_add(1);  // no key frame came to begin a new part at
    return 0;
  }
  // Stamps restart at 0 in each part: with a first stamp of 60000, a record at 60040 gets 40. An
  // earlier stamp is held at 0 instead of wrapping.
  const uint32_t partStamp = stamp >= partFirstStamp_ ? stamp - partFirstStamp_ : 0;
  StoreStamp(record, partStamp);
  pending_.push_back(iovec{record.data(), record.size()});
  pendingBytes_ += record.size();
  ++pendingFrames_;
  if (video) index_->AddVideo(partStamp, static_cast<uint32_t>(offset), key, pendingIndex_);
  header_.lastStamp = std::max(header_.lastStamp, partStamp);
  // The first audio record changes the part's kind, and it stays so until the next part opens.
  if (!video) header_.streamKind = StreamKindFor(videoCodec_, true);
  headerChanged_ = true;
  return 0;
}

int PartSequence::OpenPart(uint32_t recordingStamp, const DvrMediaFrameHeader& first) {
  ++partNumber_;
  partFirstStamp_ = recordingStamp;
  DvrRecordingHeader header{};
  std::memcpy(header.magic, DVR_RECORDING_MAGIC, DVR_RECORDING_MAGIC_SIZE);
  header.startTime = AddMilliseconds(recordingStart_, recordingStamp);
  header.endTime = header.startTime;
  header.channel = static_cast<uint8_t>(std::min<uint16_t>(first.channel, UINT8_MAX));
  // The header field has one byte, so part 300 is stored as 255, while the file names are built
  // from the full number.
  header.partNumber = static_cast<uint8_t>(std::min(partNumber_, int{UINT8_MAX}));
  videoCodec_ = first.codec;
  header.streamKind = StreamKindFor(videoCodec_, false);
  if (partNumber_ == 0) {
    if (const int error = CreateFirstPart(header)) return error;
  } else {
    const std::string dataPath = PartDataPath(base_, partNumber_);
    if (const int error =
            PartFiles::Create(fileSystem_, dataPath, PartIndexPath(base_, partNumber_), header, part_)) {
      return Failed(error, dataPath);
    }
  }
  header_ = header;
  flushedLastStamp_ = 0;
  // A fresh builder per part restarts seconds and frame numbers, matching the part's own stamps
  // and offsets.
  index_.emplace(header.startTime);
  partAnnounced_ = false;
  return 0;
}

int PartSequence::CreateFirstPart(const DvrRecordingHeader& header) {
  // A start second already taken (a recording stopped and started again, two
  // sessions of one device) gets "-2", "-3", ...; every file of the new base
  // must be free, parts and group included, which only part 0's names can
  // tell before the recording splits.
  int error = EEXIST;
  std::string dataPath;
  for (int attempt = 1; attempt <= kMaxNameTries && error == EEXIST; ++attempt) {
    base_ = RecordingBasePath(plan_.deviceFolder, plan_.name, header.startTime, attempt);
    dataPath = PartDataPath(base_, 0);
    // Going on here leaves error at EEXIST, so the loop tries the next suffix. An error other than
    // EEXIST ends it, and when all tries are used up EEXIST itself is returned.
    if (fileSystem_.Exists(PartDataPath(base_, 1)) || fileSystem_.Exists(GroupPath(base_))) continue;
    error = PartFiles::Create(fileSystem_, dataPath, PartIndexPath(base_, 0), header, part_);
  }
  return error == 0 ? 0 : Failed(error, dataPath);
}

int PartSequence::Flush() {
  if (!part_) return 0;
  size_t wholeRecords = 0;
  // Data goes first, so an index record is written only after the frame it points at. On failure
  // wholeRecords tells how many queued records are complete.
  if (const int error = part_->AppendData(pending_, pendingBytes_, &wholeRecords)) {
    KeepWhatWasWritten(wholeRecords);
    return Failed(error, part_->dataPath());
  }
  status_.framesWritten.fetch_add(pendingFrames_);
  status_.bytesWritten.fetch_add(pendingBytes_);
  pending_.clear();
  pendingBytes_ = 0;
  pendingFrames_ = 0;
  if (const int error = part_->AppendIndex(pendingIndex_)) {
    return Failed(error, PartIndexPath(base_, partNumber_));
  }
  pendingIndex_.clear();
  if (headerChanged_) {
    // The end time is the start plus the highest stamp, so after each flush the header describes a
    // playable part even if the recording breaks off.
    header_.endTime = AddMilliseconds(header_.startTime, header_.lastStamp);
    if (const int error = part_->RewriteHeader(header_)) return Failed(error, part_->dataPath());
    headerChanged_ = false;
    // Kept as the last stamp known to be on disk, from which KeepWhatWasWritten starts if a later
    // append fails.
    flushedLastStamp_ = header_.lastStamp;
  }
  if (!partAnnounced_) {
    // Only now that its first frame is on disk does the part count.
    partAnnounced_ = true;
    status_.bytesWritten.fetch_add(DVR_RECORDING_HEADER_SIZE);
    status_.partsWritten.fetch_add(1);
    // A recording with a single part gets no group file; it appears with part number 1 and a count
    // of 2.
    if (partNumber_ > 0) {
      if (const int error = group_.SetPartCount(fileSystem_, GroupPath(base_), partNumber_ + 1)) {
        return Failed(error, GroupPath(base_));
      }
    }
    status_.SetFile(part_->dataPath(), true);
    status_.SetMessage("session " + std::to_string(plan_.session) + ": writing " + part_->dataPath());
    log_.Log(partNumber_ == 0 ? plan_.firstPartKind : LogKind::kLaterPart, header_.startTime, plan_.deviceAddress,
             part_->dataPath());
  }
  return 0;
}

void PartSequence::KeepWhatWasWritten(size_t wholeRecords) {
  // The records that reached the disk whole stay; the index and header are
  // brought up to them as far as the disk still lets them (the header needs
  // no new space).
  uint64_t bytes = 0;
  for (size_t i = 0; i < wholeRecords; ++i) {
    bytes += pending_[i].iov_len;
    DvrMediaFrameHeader header;
    std::memcpy(&header, pending_[i].iov_base, sizeof header);
    // These stamps are already relative to the part, because Add stored them in the records before
    // queuing.
    flushedLastStamp_ = std::max(flushedLastStamp_, header.stampMs);
  }
  status_.framesWritten.fetch_add(wholeRecords);
  status_.bytesWritten.fetch_add(bytes);
  // If the data ends at 5000, an index record with offset 5000 points at a frame that is not there
  // and is removed.
  std::erase_if(pendingIndex_, [&](const DvrIndexRecord& record) { return record.offset >= part_->dataSize(); });
  part_->AppendIndex(pendingIndex_);
  header_.lastStamp = flushedLastStamp_;
  header_.endTime = AddMilliseconds(header_.startTime, header_.lastStamp);
  part_->RewriteHeader(header_);
}

int PartSequence::Sync() {
  if (!part_) return 0;
  // The data is synced before the group file that counts the part.
  if (const int error = part_->Sync()) return Failed(error, part_->dataPath());
  if (const int error = group_.Sync()) return Failed(error, GroupPath(base_));
  return 0;
}

int PartSequence::ClosePart() {
  // The seconds still owed must be queued before Flush, which writes them along with the last
  // frames.
  index_->Finish(pendingIndex_);
  // On an error the part stays open, so that Abandon can still cut its files back.
  if (const int error = Flush()) return error;
  if (const int error = Sync()) return error;
  status_.SetFile(part_->dataPath(), false);
  part_.reset();
  index_.reset();
  return 0;
}

int PartSequence::Finish() { return part_ ? ClosePart() : 0; }

void PartSequence::Abandon() {
  if (part_) {
    // Runs before the part is released, as both the cutting and the path for the status need it.
    part_->CutBack();
    status_.SetFile(part_->dataPath(), false);
  }
  part_.reset();
  index_.reset();
  pending_.clear();
  pendingIndex_.clear();
}

}  // namespace capturo
