// The work of a download's fetch thread: the recording's group file, the
// header of its last part (for its length), then each part's data and index,
// written to the local files as they arrive, with a status text at each step
// (download_first, normal with the percentage, download_switch_file,
// download_end), or one status that ends it (hdd_no_size, no_record_data).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/src/download/download_progress.h"
#include "engine/src/download/download_params.h"
#include "engine/src/download/local_file.h"
#include "engine/src/net/http_client.h"
#include "engine/src/net/timeouts.h"
#include "engine/src/playback/recording_track.h"

namespace dvrengine {

class RecordingFetch {
 public:
  // Receives each status text; runs on the fetch thread.
  using StatusSink = std::function<void(const std::string& text)>;
  // More parts than any device splits a recording into: a group file that
  // names more is damage.
  static constexpr int kMostParts = 1000;

  RecordingFetch(const DownloadParams& params, const Timeouts& timeouts, DownloadProgress& progress, StatusSink status,
                 HttpClient::StopQuestion stop);

  // Fetches everything, or stops at the first failure or when asked to.
  void Run();

 private:
  enum class Step { kGoOn, kEnded };

  Step FetchGroup(int& parts);
  Step FetchLastHeader(int parts);
  Step FetchPart(int part);
  Step FetchIndex(int part);
  // A small answer, up to limit bytes: its result, with the body in body.
  HttpResult FetchSmall(const std::string& url, std::string& body, size_t limit, std::string_view range = {});
  // What a file of the device could not give: the ending status, or kGoOn
  // for an answer that is whole.
  Step Refused(const HttpResult& result, const char* what);
  Step WriteFailed(WriteOutcome outcome);
  // The group file, naming `parts` parts.
  WriteOutcome WriteGroup(int parts);
  // A file that received nothing is not left behind.
  static void DropIfEmpty(std::unique_ptr<LocalFile>& file, const std::string& path);
  // Tells the status of a part whose header has arrived.
  void Announce(int part);
  // Reads how far the part on disk reaches and reports a grown percentage.
  void Look(bool always);

  void Send(const std::string& text) { status_(text); }
  Step DiskFull(const char* whose);
  Step NoData(const char* reason);

  const DownloadParams& params_;
  const Timeouts timeouts_;
  DownloadProgress& progress_;
  StatusSink status_;
  HttpClient::StopQuestion stop_;
  HttpClient client_;

  int64_t startMs_ = 0;                    // device time of the recording's first picture
  int64_t endMs_ = 0;                      // and of its end
  int lastPercent_ = -1;
  int64_t reachedMs_ = 0;
  std::unique_ptr<RecordingTrack> reading_;  // the part being written, read back
  std::chrono::steady_clock::time_point lastLook_{};
};

}  // namespace dvrengine
