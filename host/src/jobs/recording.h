// Recording live sessions through the recorder, and telling what it wrote:
// the files with their sizes, each data file's span and its index records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/report/reporter.h"

namespace dvrview {

// Starts a manual recording of every picture session; HostError when the
// recorder refuses one (its status says why).
void StartRecording(Host& host, Reporter& reporter);

// Bytes the recorder has written for the host's sessions.
uint64_t RecordedBytes(Host& host);

// Stops every recording and reports what each wrote. The data files'
// paths; HostError when a session wrote nothing or stopped on a failure.
std::vector<std::filesystem::path> StopRecording(Host& host, Reporter& reporter);

struct RecordedFile {
  std::filesystem::path path;
  uintmax_t size = 0;
  size_t indexRecords = 0;  // for a data file: the records of its index
};

// Reports every recording file under folder (data, index, group) written
// since `since`, with its size; for each data file its start, length and
// stream kind, and each record of its index. What was found, data files
// first.
std::vector<RecordedFile> ReportRecordingFiles(Reporter& reporter, const std::filesystem::path& folder,
                                               std::filesystem::file_time_type since = std::filesystem::file_time_type::min());

}  // namespace dvrview
