// Starting, stopping and listing recordings.
#include "host/src/jobs/recording.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "dvr/recording_media.h"
#include "host/src/core/field_text.h"
#include "host/src/core/host_error.h"
#include "host/src/core/time_text.h"

namespace dvrview {

namespace {

// Starts the recorder on a host's sessions, stops it again, and describes the files found on disk
// afterwards. Control of a recording goes through the recorder library by session number, and its
// status struct is the source for frame counts, bytes, the file path and the reason of a failure.
// The file report does not ask the recorder: it scans a folder, parses data files and their index
// files, and sends what it finds to the Reporter. Sessions marked statusOnly are passed over when
// starting, counting and stopping alike, so the three work on the same set.
const char* ReasonText(int reason) {
  switch (reason) {
    case CAPTURO_REASON_DISK_FULL: return "the disk is full";
    case CAPTURO_REASON_NOT_WRITABLE: return "the folder or file is not writable";
    case CAPTURO_REASON_WRITE_ERROR: return "the disk failed";
    case CAPTURO_REASON_NO_FOLDER: return "no recording folder is set";
    default: return "no reason given";
  }
}

// The struct is zeroed first because the call's result is not looked at: where the library fills
// nothing in, callers see zero frames, zero bytes and an empty path.
CapturoStatus StatusOf(Host& host, int session) {
  CapturoStatus status{};
  host.modules().capturo.CapturoGetStatus(session, &status);
  return status;
}

const char* StreamKindText(uint8_t kind) {
  switch (kind) {
    case DVR_STREAM_KIND_MJPEG: return "MJPEG";
    case DVR_STREAM_KIND_MJPEG_AUDIO: return "MJPEG with sound";
    case DVR_STREAM_KIND_H264: return "H.264";
    case DVR_STREAM_KIND_H264_AUDIO: return "H.264 with sound";
    default: return "unknown";
  }
}

// Copies raw bytes straight into the struct, so Record must be trivially copyable and laid out
// exactly as in the file. A read that ends short gives nullopt and leaves the stream failed, which
// callers can use as their end condition.
template <typename Record>
std::optional<Record> ReadRecord(std::ifstream& in) {
  Record record{};
  if (!in.read(reinterpret_cast<char*>(&record), sizeof record)) return std::nullopt;
  return record;
}

// Reports one data file from its header, then the index file lying beside it. The file is taken by
// reference because its indexRecords count is filled in here for the caller's list.
void ReportDataFile(Reporter& reporter, RecordedFile& file) {
  std::ifstream data(file.path, std::ios::binary);
  const std::optional<DvrRecordingHeader> header = ReadRecord<DvrRecordingHeader>(data);
  // The header test comes first, so a file shorter than a header is never compared. Such a file is
  // still reported, with its size but without start and length.
  const bool valid = header && std::memcmp(header->magic, DVR_RECORDING_MAGIC, DVR_RECORDING_MAGIC_SIZE) == 0;
  std::string text = "recorded: " + file.path.string() + ", " + std::to_string(file.size) + " bytes";
  JsonObject fields;
  fields.Add("path", file.path.string()).Add("bytes", uint64_t{file.size}).Add("kind", "data");
  if (valid) {
    // Unsigned 32-bit arithmetic keeps the span right when the stamp counter wraps once: first
    // 4294967000 and last 704 give 1000 ms.
    const uint32_t length = header->lastStamp - header->firstStamp;
    text += ", from " + TimeText(header->startTime) + ", " + std::to_string(length) + " ms, " +
            StreamKindText(header->streamKind);
    fields.Add("start", TimeText(header->startTime)).Add("lengthMs", int64_t{length});
  } else {
    text += " (no recording header)";
  }
  std::filesystem::path indexPath = file.path;
  // The index is found by name alone: cam.qiv is paired with cam.idx in the same folder.
  indexPath.replace_extension(".idx");
  std::ifstream index(indexPath, std::ios::binary);
  std::vector<DvrIndexRecord> records;
  // A missing index leaves the stream failed from the start, so the loop does not run and the
  // count is 0. Otherwise the first short read ends it, and an incomplete record at the end is
  // dropped.
  while (index) {
    if (std::optional<DvrIndexRecord> record = ReadRecord<DvrIndexRecord>(index)) records.push_back(*record);
  }
  file.indexRecords = records.size();
  fields.Add("indexRecords", uint64_t{records.size()});
  reporter.Say("recorded-file", text, fields);
  for (size_t i = 0; i < records.size(); ++i) {
    const DvrIndexRecord& record = records[i];
    reporter.Say("index-record",
                 "  index " + std::to_string(i + 1) + ": " + TimeText(record.time) + ", stamp " +
                     std::to_string(record.stampMs) + " ms, offset " + std::to_string(record.offset) + ", frame " +
                     std::to_string(record.frameNumber),
                 JsonObject()
                     .Add("path", indexPath.string())
                     .Add("number", uint64_t{i + 1})
                     .Add("time", TimeText(record.time))
                     .Add("stampMs", int64_t{record.stampMs})
                     .Add("offset", int64_t{record.offset})
                     .Add("frame", int64_t{record.frameNumber}));
  }
}

}  // namespace

// Stops at the first refusal, and the status is asked for right after it to learn the reason.
// Sessions started before that go on recording until StopRecording is called.
void StartRecording(Host& host, Reporter& reporter) {
  for (const SessionInfo& session : host.sessions().sessions()) {
    if (session.statusOnly) continue;
    if (host.modules().capturo.CapturoStartRecording(session.number) != 1) {
      throw HostError("the recorder refused session " + std::to_string(session.number) + ": " +
                      ReasonText(StatusOf(host, session.number).reason));
    }
    reporter.Say("recording", "recording: session " + std::to_string(session.number) + " started",
                 JsonObject().Add("session", session.number).Add("state", "started"));
  }
}

uint64_t RecordedBytes(Host& host) {
  uint64_t bytes = 0;
  for (const SessionInfo& session : host.sessions().sessions()) {
    if (!session.statusOnly) bytes += StatusOf(host, session.number).bytesWritten;
  }
  return bytes;
}

// Every session is stopped and reported before anything is thrown, so one failed session does not
// leave the others recording. On a failure the caller gets no paths, but the Reporter has already
// been told them.
std::vector<std::filesystem::path> StopRecording(Host& host, Reporter& reporter) {
  std::vector<std::filesystem::path> files;
  std::string failure;
  for (const SessionInfo& session : host.sessions().sessions()) {
    if (session.statusOnly) continue;
    host.modules().capturo.CapturoStopRecording(session.number);
    // Read after the stop call, so that the totals reported are those the recorder holds once it
    // has been told to stop.
    const CapturoStatus status = StatusOf(host, session.number);
    const std::string path = FieldText(status.filePath);
    reporter.Say("recording",
                 "recording: session " + std::to_string(session.number) + " stopped, " +
                     std::to_string(status.framesWritten) + " frames in " + std::to_string(status.partsWritten) +
                     " part(s), " + std::to_string(status.framesDropped) + " dropped",
                 JsonObject()
                     .Add("session", session.number)
                     .Add("state", "stopped")
                     .Add("frames", status.framesWritten)
                     .Add("dropped", status.framesDropped)
                     .Add("damaged", status.framesDamaged)
                     .Add("bytes", status.bytesWritten)
                     .Add("path", path));
    // Just the first failure is kept for the message. This state counts as a failure even when
    // frames were written, and it is tested before the empty case so that the recorder's own
    // reason wins over "recorded nothing".
    if (status.state == CAPTURO_STATE_STOPPED && failure.empty()) {
      failure = "session " + std::to_string(session.number) + " stopped recording: " + ReasonText(status.reason);
    } else if ((status.framesWritten == 0 || path.empty()) && failure.empty()) {
      failure = "session " + std::to_string(session.number) + " recorded nothing";
    }
    if (!path.empty()) files.emplace_back(path);
  }
  if (!failure.empty()) throw HostError(failure);
  return files;
}

std::vector<RecordedFile> ReportRecordingFiles(Reporter& reporter, const std::filesystem::path& folder,
                                               std::filesystem::file_time_type since) {
  std::vector<RecordedFile> data, others;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty result rather than an
  // exception, and an error while advancing ends the scan with what was found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // A file written exactly at since is kept; just older ones are left out.
    if (!it->is_regular_file() || it->last_write_time() < since) continue;
    const std::string extension = it->path().extension().string();
    RecordedFile file{it->path(), it->file_size(), 0};
    if (extension == ".qiv") data.push_back(file);
    else if (extension == ".idx" || extension == ".grp") others.push_back(file);
  }
  // Directory order is unspecified, so both lists are sorted by path to make reports repeatable.
  auto byPath = [](const RecordedFile& a, const RecordedFile& b) { return a.path < b.path; };
  std::sort(data.begin(), data.end(), byPath);
  std::sort(others.begin(), others.end(), byPath);
  // Must go by reference: ReportDataFile writes the index count into the element that is returned
  // below.
  for (RecordedFile& file : data) ReportDataFile(reporter, file);
  for (const RecordedFile& file : others) {
    // Only .idx and .grp files reach this list, so whatever is not an index is a group file.
    const std::string kind = file.path.extension() == ".idx" ? "index" : "group";
    reporter.Say("recorded-file", "recorded: " + file.path.string() + ", " + std::to_string(file.size) + " bytes",
                 JsonObject().Add("path", file.path.string()).Add("bytes", uint64_t{file.size}).Add("kind", kind));
  }
  data.insert(data.end(), others.begin(), others.end());
  return data;
}

}  // namespace dvrview
