// Fuzzes what the engine hands the recorder: arbitrary pieces of recording
// data written as a recording (split every 64 KiB), and the names a device
// sends, also read as the engine's device time text. Whatever comes in,
// every part written holds a header and whole, intact records that begin
// with a key frame, its index points only at key frames in it, second after
// second, and its header's last stamp is its highest; a name never becomes a
// path; and a device time that is read gives back its own text.
//
// Input: a name length byte and the name, then pieces, each a 16-bit length,
// a flag byte (bit 0: put the right checksum in) and the piece's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz/recorder/memory_file_system.h"
#include "recorder/src/files/safe_names.h"
#include "recorder/src/media/device_time_text.h"
#include "recorder/src/media/civil_time.h"
#include "recorder/src/media/frame_record.h"
#include "recorder/src/write/part_sequence.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// A device time text that is read gives back exactly that text.
void CheckDeviceTime(std::string_view raw) {
  const std::optional<int64_t> time = capturo::ParseDeviceTime(raw);
  if (!time) return;
  const SYSTEMTIME t = capturo::FromMilliseconds(*time);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond, t.wMilliseconds);
  const std::string_view read = raw.substr(0, raw.find('\0'));
  Require(read == std::string_view(text, read.size()), "a device time reads back as its text");
}

void CheckName(std::string_view raw) {
  const std::string name = capturo::SafeFileName(raw, 40, "x");
  Require(!name.empty() && name.size() <= 40, "a name of the allowed length");
  Require(name.find('/') == std::string::npos && name.find('\0') == std::string::npos, "one path component");
  Require(name.front() != '.' && name != "..", "no hidden or parent name");
}

void CheckPart(const std::vector<uint8_t>& data, const std::vector<uint8_t>& index) {
  Require(data.size() >= sizeof(DvrRecordingHeader), "a whole header");
  DvrRecordingHeader header;
  std::memcpy(&header, data.data(), sizeof header);
  Require(std::memcmp(header.magic, DVR_RECORDING_MAGIC, DVR_RECORDING_MAGIC_SIZE) == 0, "the magic");
  std::vector<uint64_t> keyOffsets;
  uint32_t highest = 0;
  uint64_t at = sizeof header;
  while (at < data.size()) {
    Require(data.size() - at >= sizeof(DvrMediaFrameHeader), "no torn record header");
    const auto frame = capturo::ReadFrameHeader(&data[at]);
    Require(frame.has_value(), "a frame record");
    Require(data.size() - at >= capturo::RecordSize(*frame), "no torn record");
    Require(capturo::PayloadIntact({&data[at], capturo::RecordSize(*frame)}), "an intact record");
    if (at == sizeof header) Require(capturo::IsKeyVideo(*frame), "a part begins with a key frame");
    if (capturo::IsKeyVideo(*frame)) keyOffsets.push_back(at);
    highest = std::max(highest, frame->stampMs);
    at += capturo::RecordSize(*frame);
  }
  Require(header.lastStamp == highest, "the header's last stamp");
  Require(index.size() % sizeof(DvrIndexRecord) == 0, "whole index records");
  int64_t previous = INT64_MIN;
  for (size_t i = 0; i < index.size(); i += sizeof(DvrIndexRecord)) {
    DvrIndexRecord record;
    std::memcpy(&record, &index[i], sizeof record);
    Require(std::binary_search(keyOffsets.begin(), keyOffsets.end(), record.offset), "index points at a key frame");
    const int64_t time = capturo::ToMilliseconds(record.time);
    Require(previous == INT64_MIN || time == previous + 1000, "one record a second");
    previous = time;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t nameLength = std::min<size_t>(data[0], size - 1);
  CheckName({reinterpret_cast<const char*>(data + 1), nameLength});
  CheckDeviceTime({reinterpret_cast<const char*>(data + 1), nameLength});
  std::span<const uint8_t> rest(data + 1 + nameLength, size - 1 - nameLength);

  capturo::fuzzing::MemoryFileSystem files;
  capturo::RecordingLog log;
  capturo::RecordingStatus status;
  capturo::RecordingPlan plan{1, "dvr", "/rec/dvr", "cam", capturo::LogKind::kLoginRecording, 64 * 1024, 0};
  SYSTEMTIME start{};
  start.wYear = 2024, start.wMonth = 3, start.wDay = 5, start.wHour = 23, start.wMinute = 59, start.wSecond = 58;
  capturo::PartSequence parts(plan, start, files, log, status);
  std::vector<std::vector<uint8_t>> pieces;  // stay put until the flush
  uint32_t arrival = 0;
  int error = 0;
  while (rest.size() >= 3 && error == 0) {
    const size_t length = std::min<size_t>(rest[0] | (rest[1] << 8), rest.size() - 3);
    const bool fixChecksum = rest[2] & 1;
    std::vector<uint8_t>& piece = pieces.emplace_back(rest.begin() + 3, rest.begin() + 3 + length);
    rest = rest.subspan(3 + length);
    if (piece.size() < sizeof(DvrMediaFrameHeader)) continue;
    const auto header = capturo::ReadFrameHeader(piece.data());
    if (!header || capturo::RecordSize(*header) > piece.size()) continue;
    piece.resize(capturo::RecordSize(*header));
    if (fixChecksum) {
      const uint32_t crc = static_cast<uint32_t>(crc32_z(0, piece.data() + sizeof(DvrMediaFrameHeader), header->payloadLength));
      std::memcpy(piece.data() + offsetof(DvrMediaFrameHeader, payloadCrc32), &crc, sizeof crc);
    }
    error = parts.Add(piece, capturo::Arrival{arrival += 40, capturo::Arrival::kNoDeviceTime});
  }
  if (error == 0) error = parts.Finish();
  Require(error == 0, "memory never fails");

  for (const auto& [path, bytes] : files.files()) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".qiv") == 0) {
      const auto index = files.files().find(path.substr(0, path.size() - 4) + ".idx");
      Require(index != files.files().end(), "an index beside every data file");
      CheckPart(bytes, index->second);
    }
  }
  return 0;
}
