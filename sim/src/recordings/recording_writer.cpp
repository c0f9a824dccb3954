/*
 * Writes one part of a recording as a data file plus an index with one record per second. The
 * constructor opens the data file and writes a provisional header, AddVideo and AddAudio append
 * frames through AddFrame, and Finish rewrites the header with the final stamps and saves the
 * index held in memory until then. Frames must come in stamp order, because the last one added
 * sets the end time. A failed write clears ok_, after which further frames are dropped and Finish
 * returns false.
 */
#include "sim/src/recordings/recording_writer.h"

#include <zlib.h>

#include <cstring>

#include "sim/src/device/device_clock.h"

namespace dvrsim {

namespace {

SYSTEMTIME SystemTimeOf(int64_t milliseconds, bool keepMilliseconds) {
  const DeviceTime t = TimeOf(milliseconds);
  SYSTEMTIME out{};
  out.wYear = static_cast<WORD>(t.year);
  out.wMonth = static_cast<WORD>(t.month);
  out.wDayOfWeek = static_cast<WORD>(t.weekday);
  out.wDay = static_cast<WORD>(t.day);
  out.wHour = static_cast<WORD>(t.hour);
  out.wMinute = static_cast<WORD>(t.minute);
  out.wSecond = static_cast<WORD>(t.second);
  out.wMilliseconds = static_cast<WORD>(keepMilliseconds ? t.millisecond : 0);
  return out;
}

}  // namespace

uint32_t PayloadCrc(std::string_view payload) {
  // The inner call yields zlib's starting value, which the outer one carries over the payload.
  return static_cast<uint32_t>(
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size())));
}

RecordingWriter::RecordingWriter(std::string dataPath, std::string indexPath, PartFacts facts)
    : dataPath_(std::move(dataPath)), indexPath_(std::move(indexPath)), facts_(facts) {
  // If the file cannot be opened, file_ stays null: ok() is false, added frames are ignored and
  // Finish fails.
  file_ = std::fopen(dataPath_.c_str(), "wb");
  if (file_) WriteHeader();  // a first header; Finish writes the final one
}

RecordingWriter::~RecordingWriter() {
  // Closes the file only when Finish was not reached, as Finish sets file_ to null.
  if (file_) std::fclose(file_);
}

void RecordingWriter::WriteHeader() {
  DvrRecordingHeader header{};
  std::memcpy(header.magic, DVR_RECORDING_MAGIC, DVR_RECORDING_MAGIC_SIZE);
  header.startTime = SystemTimeOf(facts_.start, true);
  // Stamps count from the part's start, so the end time is that of the last frame's beginning.
  header.endTime = SystemTimeOf(facts_.start + lastStamp_, true);
  header.firstStamp = firstStamp_;
  header.lastStamp = lastStamp_;
  header.width = static_cast<uint16_t>(facts_.width);
  header.height = static_cast<uint16_t>(facts_.height);
  header.framesPerSecond = static_cast<uint16_t>(facts_.rate);
  header.channel = static_cast<uint8_t>(facts_.channel);
  header.partNumber = static_cast<uint8_t>(facts_.partNumber);
  header.streamKind = facts_.audio ? DVR_STREAM_KIND_MJPEG_AUDIO : DVR_STREAM_KIND_MJPEG;
  static_assert(sizeof header == DVR_RECORDING_HEADER_SIZE);
  // The header overwrites the start of the file, then the position returns to the end so that the
  // next frame is appended.
  ok_ = ok_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(&header, sizeof header, 1, file_) == 1 &&
        std::fseek(file_, 0, SEEK_END) == 0;
}

void RecordingWriter::AddFrame(uint8_t kind, uint8_t codec, uint32_t stampMs, std::string_view payload) {
  if (!file_ || !ok_) return;
  DvrMediaFrameHeader frame{};
  frame.magic = DVR_MEDIA_FRAME_MAGIC;
  frame.kind = kind;
  frame.codec = codec;
  frame.flags = DVR_MEDIA_FLAG_KEY_FRAME;  // every JPEG and every sound block stands alone
  frame.headerSize = DVR_MEDIA_FRAME_HEADER_SIZE;
  frame.stampMs = stampMs;
  frame.payloadLength = static_cast<uint32_t>(payload.size());
  frame.payloadCrc32 = PayloadCrc(payload);
  frame.channel = static_cast<uint16_t>(facts_.channel);
  static_assert(sizeof frame == DVR_MEDIA_FRAME_HEADER_SIZE);
  // A video frame that starts a new second is where that second's index record points.
  if (kind == DVR_MEDIA_KIND_VIDEO) {
    // Seconds without a picture of their own point to the next one. With stamps 0 and 2500, the
    // second frame finds one record and adds two, for seconds 1 and 2, both holding its stamp and
    // offset.
    while (index_.size() <= stampMs / 1000) {
      DvrIndexRecord record{};
      record.stampMs = stampMs;
      // offset_ has not yet been advanced, so it is where this frame's header begins. It starts at
      // the file header's size, the place of the first frame.
      record.offset = offset_;
      record.frameNumber = videoFrames_;
      // The time is that of the second the record stands for, not of the frame it points to.
      record.time = SystemTimeOf(facts_.start + int64_t(index_.size()) * 1000, false);
      index_.push_back(record);
    }
    ++videoFrames_;
  }
  // An empty payload skips the second fwrite, which would return 0 for a size of 0 and look like a
  // failure.
  ok_ = std::fwrite(&frame, sizeof frame, 1, file_) == 1 &&
        (payload.empty() || std::fwrite(payload.data(), payload.size(), 1, file_) == 1);
  offset_ += static_cast<uint32_t>(sizeof frame + payload.size());
  if (!anyFrame_) firstStamp_ = stampMs;
  anyFrame_ = true;
  lastStamp_ = stampMs;
}

void RecordingWriter::AddVideo(uint32_t stampMs, std::string_view jpeg) {
  AddFrame(DVR_MEDIA_KIND_VIDEO, DVR_MEDIA_CODEC_MJPEG, stampMs, jpeg);
}

void RecordingWriter::AddAudio(uint32_t stampMs, std::string_view mulaw) {
  AddFrame(DVR_MEDIA_KIND_AUDIO, DVR_MEDIA_CODEC_MULAW, stampMs, mulaw);
}

bool RecordingWriter::Finish() {
  if (!file_) return false;
  WriteHeader();
  // fclose comes first in the expression so that the file is closed even when ok_ is already
  // false; its own result counts because buffered data may fail to be written only then.
  ok_ = std::fclose(file_) == 0 && ok_;
  file_ = nullptr;
  std::FILE* index = std::fopen(indexPath_.c_str(), "wb");
  if (!index) return false;
  static_assert(sizeof(DvrIndexRecord) == 36);
  const bool written = index_.empty() || std::fwrite(index_.data(), sizeof(DvrIndexRecord), index_.size(), index) ==
                                             index_.size();
  // Again the close comes before the other tests, so the index file is closed whatever they say.
  return std::fclose(index) == 0 && written && ok_;
}

bool WriteGroupFile(const std::string& path, int parts) {
  DvrGroupHeader group{DVR_GROUP_MAGIC, parts};
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // The header structure is the whole content of the group file; the part count is its only
  // variable value.
  const bool written = std::fwrite(&group, sizeof group, 1, file) == 1;
  return std::fclose(file) == 0 && written;
}

}  // namespace dvrsim
