// Frame-by-frame reading of recorded files.
#include "recorder/tests/support/recorded_reader.h"

#include "common/recorded_files.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace capturo::testing {
namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers judge
// by size alone.
std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A torn tail is not an error: the frames before it are returned, and wholeBytes then stays below
// fileSize.
std::optional<ReadRecording> ReadDataFile(const std::string& path) {
  const std::vector<uint8_t> bytes = Bytes(path);
  if (bytes.size() < sizeof(DvrRecordingHeader)) return std::nullopt;
  ReadRecording recording;
  recording.fileSize = bytes.size();
  std::memcpy(&recording.header, bytes.data(), sizeof recording.header);
  uint64_t at = sizeof(DvrRecordingHeader);
  // The loop needs room for a whole frame header, so a shorter tail is never copied from.
  while (at + sizeof(DvrMediaFrameHeader) <= bytes.size()) {
    ReadFrame frame;
    std::memcpy(&frame.header, &bytes[at], sizeof frame.header);
    const DvrMediaFrameHeader& h = frame.header;
    // The length comes from the file, so it is checked against the limit and the bytes left before
    // the checksum reads that far. The sum is 64-bit and cannot wrap.
    if (h.magic != DVR_MEDIA_FRAME_MAGIC || h.headerSize != DVR_MEDIA_FRAME_HEADER_SIZE ||
        h.payloadLength > DVR_MEDIA_FRAME_MAX_PAYLOAD || at + sizeof h + h.payloadLength > bytes.size()) {
      break;
    }
    const uint8_t* payload = &bytes[at + sizeof h];
    if (static_cast<uint32_t>(crc32_z(0, payload, h.payloadLength)) != h.payloadCrc32) break;
    frame.payload.assign(payload, payload + h.payloadLength);
    frame.offset = at;
    at += sizeof h + h.payloadLength;
    recording.frames.push_back(std::move(frame));
  }
  // at moves only past records that passed every check, so here it marks the end of the last whole
  // one.
  recording.wholeBytes = at;
  return recording;
}

std::vector<DvrIndexRecord> ReadIndexFile(const std::string& path) {
  const std::vector<uint8_t> bytes = Bytes(path);
  // The division rounds down, so a partly written last record is left out; a missing file gives an
  // empty list.
  std::vector<DvrIndexRecord> records(bytes.size() / sizeof(DvrIndexRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(DvrIndexRecord));
  return records;
}

std::string IndexOf(const std::string& dataPath) {
  dvr::PathBuffer index{};
  dvr::IndexPathFor(dataPath.c_str(), index.data());
  return index.data();
}

}  // namespace capturo::testing
