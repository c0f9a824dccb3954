// Fetching a recording part by part.
#include "engine/src/download/recording_fetch.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "dvr/recording_media.h"
#include "engine/src/media/recording_reader.h"
#include "engine/src/util/device_time.h"
#include "engine/src/util/status_lines.h"

namespace dvrengine {

namespace {

using namespace std::chrono_literals;

// Copies a recording from the device over HTTP into local files: the group file gives the number
// of parts, the last part's header the end time, and then each part is fetched, followed by its
// index. While a part arrives, reading_ reads the same file back to find its header and its newest
// picture, from which the percentage is worked out. Each step says whether to go on; one that ends
// the run has already sent the reason, unless a stop was asked for, so Run simply returns.
constexpr long kDeviceDiskFull = 507;
// The percentage is looked at this often while a part arrives.
constexpr auto kLookInterval = 50ms;

// The whole 2xx range counts, so a 206 answer to a range request passes too.
bool Whole(const HttpResult& result) {
  return result.outcome == HttpResult::kAnswered && result.status >= 200 && result.status <= 299;
}

}  // namespace

RecordingFetch::RecordingFetch(const DownloadParams& params, const Timeouts& timeouts, DownloadProgress& progress,
                               StatusSink status, HttpClient::StopQuestion stop)
    : params_(params), timeouts_(timeouts), progress_(progress), status_(std::move(status)), stop_(std::move(stop)) {}

void RecordingFetch::Run() {
  int parts = 0;
  // The order matters: FetchGroup sets parts, which FetchLastHeader needs to address the last
  // part, and that sets endMs_, which the percentages are measured against.
  if (FetchGroup(parts) == Step::kEnded || FetchLastHeader(parts) == Step::kEnded) return;
  for (int part = 0; part < parts; ++part) {
    if (FetchPart(part) == Step::kEnded || FetchIndex(part) == Step::kEnded) return;
  }
  // The newest picture may lie before the end time, so the last look can stop at, say, 98. The
  // missing 100 is sent here, so that it comes before download_end.
  if (lastPercent_ < 100) {
    reachedMs_ = endMs_;
    Send(StatusLines().Add("Status", "normal").Add("DVR.Percent", 100).AddTime("Server.Time", SystemTimeOfMs(endMs_)).text());
  }
  Send(StatusLines()
           .Add("Status", "download_end")
           .AddTime("Server.Time", SystemTimeOfMs(endMs_))
           .Add("File.Path", params_.GroupPath())
           .text());
}

// Keeps at most limit bytes. With limit 80 and 50 bytes held, a piece of 100 adds 30 and the sink
// returns false, which stops the transfer. That outcome is turned back into kAnswered unless stop_
// asks for an end, so a full body is not taken for a broken answer.
HttpResult RecordingFetch::FetchSmall(const std::string& url, std::string& body, size_t limit, std::string_view range) {
  body.clear();
  const HttpClient::BodySink sink = [&](std::span<const uint8_t> bytes) {
    body.append(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), limit - body.size()));
    return body.size() < limit;
  };
  HttpResult result = client_.Fetch(url, params_.credentials, timeouts_, sink, stop_, range);
  // A device that sends more than was asked is stopped once enough is there.
  if (result.outcome == HttpResult::kStopped && body.size() == limit && !stop_()) result.outcome = HttpResult::kAnswered;
  return result;
}

// The order decides what is reported: a requested stop ends silently, 507 is told as a full disk,
// and any other unfit answer as missing data. 507 must come before Whole, which would reject it as
// well.
RecordingFetch::Step RecordingFetch::Refused(const HttpResult& result, const char* what) {
  if (stop_()) return Step::kEnded;
  if (result.status == kDeviceDiskFull) return DiskFull("the device's");
  if (!Whole(result)) return NoData(what);
  return Step::kGoOn;
}

RecordingFetch::Step RecordingFetch::FetchGroup(int& parts) {
  std::string body;
  const HttpResult result = FetchSmall(params_.RecordingUrl("group=1"), body, sizeof(DvrGroupHeader));
  // A recording that was never split has no group file: it is one part.
  if (result.outcome == HttpResult::kAnswered && result.status == 404) {
    parts = 1;
    return Step::kGoOn;
  }
  // Must follow the 404 case, which Refused would treat as the end of the download.
  if (Refused(result, "the device gives no group file of the recording") == Step::kEnded) return Step::kEnded;
  DvrGroupHeader group{};
  if (body.size() < sizeof group) return NoData("the recording's group file is short");
  std::memcpy(&group, body.data(), sizeof group);
  // The count comes from the device and drives the loop in Run and the file names, so it is held
  // to 1 to kMostParts before use.
  if (group.magic != DVR_GROUP_MAGIC || group.partCount < 1 || group.partCount > kMostParts) {
    return NoData("the recording's group file is damaged");
  }
  parts = group.partCount;
  return Step::kGoOn;
}

RecordingFetch::Step RecordingFetch::FetchLastHeader(int parts) {
  std::string body;
  // Parts count from 0, so three parts make this part=2. The range 0-79 asks for 80 bytes; a
  // device that ignores it is cut off by the limit.
  const HttpResult result = FetchSmall(params_.RecordingUrl("part=" + std::to_string(parts - 1)), body,
                                       DVR_RECORDING_HEADER_SIZE, "0-79");
  if (Refused(result, "the device does not have the recording") == Step::kEnded) return Step::kEnded;
  MemorySource source({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  const std::optional<DvrRecordingHeader> header = ReadDataHeader(source);
  if (!header) return NoData("the recording's last part is no recording");
  // The end of the whole recording is the last part's start in milliseconds plus its last stamp:
  // 1000000 and 60000 give 1060000.
  endMs_ = DeviceTimeMs(header->startTime) + header->lastStamp;
  progress_.SetEndMs(endMs_);
  return Step::kGoOn;
}

WriteOutcome RecordingFetch::WriteGroup(int parts) {
  std::unique_ptr<LocalFile> file;
  const WriteOutcome created = LocalFile::Create(params_.GroupPath(), file);
  if (created != WriteOutcome::kWritten) return created;
  const DvrGroupHeader group{DVR_GROUP_MAGIC, parts};
  return file->Rewrite({reinterpret_cast<const uint8_t*>(&group), sizeof group});
}

// A part that broke off after some bytes stays on disk; only an empty file is removed. The pointer
// is null afterwards, so the caller must be done with the file.
void RecordingFetch::DropIfEmpty(std::unique_ptr<LocalFile>& file, const std::string& path) {
  if (!file || file->size() != 0) return;
  file.reset();
  ::unlink(path.c_str());
}

RecordingFetch::Step RecordingFetch::FetchPart(int part) {
  const std::string path = params_.PartPath(part);
  std::unique_ptr<LocalFile> file;
  if (const WriteOutcome created = LocalFile::Create(path, file); created != WriteOutcome::kWritten) {
    return WriteFailed(created);
  }
  // Told only after the file exists, because the player may look for it at once.
  progress_.AddPart(path);
  // A new track for each part, reading the file that is being written, so index 0 in it is the
  // current part.
  reading_ = std::make_unique<RecordingTrack>();
  reading_->AddPart(path, FileSource::Open(path));

  bool announced = false;
  // Kept outside the sink: returning false stops the transfer without saying why, and this tells a
  // local write failure from a stop or a bad answer.
  WriteOutcome written = WriteOutcome::kWritten;
  const HttpClient::BodySink sink = [&](std::span<const uint8_t> bytes) {
    written = file->Append(bytes);
    if (written != WriteOutcome::kWritten) return false;
    // The header may arrive in several pieces, so it is looked for only once the file is long
    // enough to hold it.
    if (!announced && file->size() >= DVR_RECORDING_HEADER_SIZE) {
      reading_->Refresh();
      if (reading_->PartHeader(0)) {
        // The group file counts the parts whose header is on disk.
        written = WriteGroup(part + 1);
        if (written != WriteOutcome::kWritten) return false;
        // Sent after the group file has been written, so a host that reacts to the text finds the
        // part counted there.
        Announce(part);
        announced = true;
      }
    }
    if (announced) Look(false);
    return true;
  };
  const HttpResult result = client_.Fetch(params_.RecordingUrl("part=" + std::to_string(part)), params_.credentials,
                                          timeouts_, sink, stop_);
  // The write failure is judged first; otherwise the transfer it cut short would be blamed on the
  // device.
  const Step step = written != WriteOutcome::kWritten ? WriteFailed(written)
                                                        : Refused(result, "the device's answer broke off");
  if (step == Step::kEnded) {
    DropIfEmpty(file, path);
    return step;
  }
  // An answer can be complete and still hold no valid header, for example when its body is empty.
  if (!announced) return NoData("a part of the recording is no recording");
  // The last bytes may have come within the interval since the previous look, so this one ignores
  // it.
  Look(true);
  return Step::kGoOn;
}

RecordingFetch::Step RecordingFetch::FetchIndex(int part) {
  const std::string path = params_.IndexPath(part);
  std::unique_ptr<LocalFile> file;
  if (const WriteOutcome created = LocalFile::Create(path, file); created != WriteOutcome::kWritten) {
    return WriteFailed(created);
  }
  WriteOutcome written = WriteOutcome::kWritten;
  const HttpClient::BodySink sink = [&](std::span<const uint8_t> bytes) {
    written = file->Append(bytes);
    return written == WriteOutcome::kWritten;
  };
  const HttpResult result = client_.Fetch(params_.RecordingUrl("part=" + std::to_string(part) + "&index=1"),
                                          params_.credentials, timeouts_, sink, stop_);
  // A part without an index plays all the same: no index file is left.
  if (written == WriteOutcome::kWritten && result.outcome == HttpResult::kAnswered && result.status == 404) {
    file.reset();
    ::unlink(path.c_str());
    return Step::kGoOn;
  }
  const Step step = written != WriteOutcome::kWritten ? WriteFailed(written)
                                                        : Refused(result, "the device's answer broke off");
  if (step == Step::kEnded) DropIfEmpty(file, path);
  return step;
}

void RecordingFetch::Announce(int part) {
  // Needs a header that can be read, which the sink in FetchPart checks before it calls this.
  const DvrRecordingHeader& header = *reading_->PartHeader(0);
  const int64_t partStartMs = DeviceTimeMs(header.startTime);
  if (part == 0) {
    // Look measures progress from startMs_, so it must be set first; the sink looks only after the
    // part is announced.
    startMs_ = partStartMs;
    reachedMs_ = startMs_;
    Send(StatusLines()
             .Add("Status", "download_first")
             .Add("File.Path", params_.PartPath(0))
             .AddDuration("Download.TotalTime", endMs_ - startMs_)
             .AddTime("Server.Time", header.startTime)
             .text());
  } else {
    Send(StatusLines()
             .Add("Status", "download_switch_file")
             .Add("File.Path", params_.PartPath(part))
             .AddTime("Server.Time", header.startTime)
             .text());
  }
}

void RecordingFetch::Look(bool always) {
  const auto now = std::chrono::steady_clock::now();
  if (!always && now - lastLook_ < kLookInterval) return;
  lastLook_ = now;
  reading_->Refresh();
  if (const size_t count = reading_->VideoCount(); count > 0) {
    // Taking the larger value keeps the reported time from running backwards.
    reachedMs_ = std::max(reachedMs_, reading_->Video(count - 1).timeMs);
  }
  const int64_t span = endMs_ - startMs_;
  // With a span of 200000 ms and 50000 ms reached this gives 25. An empty or negative span counts
  // as 100, which also avoids dividing by zero.
  const int percent =
      span <= 0 ? 100 : static_cast<int>(std::clamp<int64_t>((reachedMs_ - startMs_) * 100 / span, 0, 100));
  // Only a rise is sent, so a percentage is not repeated and never falls, also across parts.
  if (percent <= lastPercent_) return;
  lastPercent_ = percent;
  Send(StatusLines()
           .Add("Status", "normal")
           .Add("DVR.Percent", percent)
           .AddTime("Server.Time", SystemTimeOfMs(reachedMs_))
           .text());
}

RecordingFetch::Step RecordingFetch::WriteFailed(WriteOutcome outcome) {
  if (outcome == WriteOutcome::kDiskFull) return DiskFull("the local");
  return NoData("a local file cannot be written");
}

RecordingFetch::Step RecordingFetch::DiskFull(const char* whose) {
  // whose completes the sentence, as in "the local disk is full", so the host can tell which side
  // ran out of room.
  Send(StatusLines().Add("Status", "hdd_no_size").Add("Reason", std::string(whose) + " disk is full").text());
  return Step::kEnded;
}

RecordingFetch::Step RecordingFetch::NoData(const char* reason) {
  Send(StatusLines().Add("Status", "no_record_data").Add("Reason", reason).text());
  return Step::kEnded;
}

}  // namespace dvrengine
