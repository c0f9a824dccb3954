// Checking RECORDLOG rows against the recorded files.
#include "logdb/library/recording_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "common/calendar.h"
#include "common/recorded_paths.h"

namespace ledgerly {
namespace {

constexpr size_t kWindowRows = 4096;
// Threads that look at the files of a window: the file system answers
// several at once, and most of a check's time is spent on its answers.
constexpr size_t kLookingThreads = 8;

// The file's creation time in local time; its last change where the file
// system keeps no creation time. Read through the open file, as a recording
// being written is shared for reading.
std::optional<SYSTEMTIME> CreationLocalTime(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct statx info {};
  const bool known = ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &info) == 0;
  ::close(fd);
  if (!known) return std::nullopt;
  const std::time_t seconds = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return std::nullopt;
  return dvr::SystemTimeFromTm(local);
}

// Asks for a file's status relative to its folder, which stays open while
// the files asked for lie in it (the recordings of a folder follow each
// other): the file system then walks one name instead of the whole path.
class FolderCache {
 public:
  FolderCache() = default;
  FolderCache(const FolderCache&) = delete;
  FolderCache& operator=(const FolderCache&) = delete;
  ~FolderCache() { CloseFolder(); }

  bool StatusOf(const std::string& path, struct stat& info) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return ::stat(path.c_str(), &info) == 0;
    const std::string_view folder(path.data(), slash + 1);
    if (folder != folder_) {
      CloseFolder();
      folder_ = folder;
      fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd_ < 0) return ::stat(path.c_str(), &info) == 0;
    return ::fstatat(fd_, path.c_str() + slash + 1, &info, 0) == 0;
  }

 private:
  void CloseFolder() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    folder_.clear();
  }

  std::string folder_;  // with its trailing '/'
  int fd_ = -1;
};

template <class Recordings>
void LookAt(Recordings recordings) {
  FolderCache folders;
  for (auto& recording : recordings) {
    recording.found = !recording.path.empty() && folders.StatusOf(recording.path, recording.status);
  }
}

}  // namespace

RecordingFileCheck::RecordingFileCheck()
    : gathering_(kWindowRows), lookedAt_(kWindowRows), lookers_(kLookingThreads) {}

RecordingFileCheck::~RecordingFileCheck() = default;  // the lookers end first

void RecordingFileCheck::Visit(TableCursor& cursor, RowIdentity row, MaintenanceBatch& batch) {
  Recording& recording = gathering_[gathered_++];
  recording.row = row;
  const std::optional<DbValue> start = cursor.GetValue("StartTime");
  recording.validStart = start && std::holds_alternative<DateTime>(*start);
  const std::optional<DbValue> path = cursor.GetValue("FileUrl");
  const std::string_view* text = path ? std::get_if<std::string_view>(&*path) : nullptr;
  recording.path.assign(text ? *text : std::string_view());
  if (gathered_ == kWindowRows) LookAtWindow(batch);
}

void RecordingFileCheck::Finish(MaintenanceBatch& batch) {
  LookAtWindow(batch);
  Decide(batch);
}

void RecordingFileCheck::LookAtWindow(MaintenanceBatch& batch) {
  Decide(batch);
  lookedAt_.swap(gathering_);
  lookedAtCount_ = std::exchange(gathered_, 0);
  // Each thread looks at a run of neighbouring rows, whose files mostly share
  // a folder.
  const std::span<Recording> all(lookedAt_.data(), lookedAtCount_);
  if (all.empty()) return;
  const size_t slice = (all.size() + lookers_.count() - 1) / lookers_.count();
  lookers_.Start([all, slice](size_t looker) {
    const size_t first = std::min(all.size(), looker * slice);
    LookAt(all.subspan(first, std::min(slice, all.size() - first)));
  });
}

void RecordingFileCheck::Decide(MaintenanceBatch& batch) {
  lookers_.Wait();
  for (const Recording& recording : std::span(lookedAt_.data(), lookedAtCount_)) {
    if (!recording.found || !S_ISREG(recording.status.st_mode)) {
      batch.Delete(recording.row);
    } else if (recording.status.st_size < static_cast<off_t>(kSmallestRecording)) {
      ::unlink(recording.path.c_str());
      // The index path whole, never cut to a buffer (a cut one could name another file).
      ::unlink(dvr::WithExtension(recording.path, ".idx").c_str());
      batch.Delete(recording.row);
    } else if (!recording.validStart) {
      if (std::optional<SYSTEMTIME> created = CreationLocalTime(recording.path)) {
        if (std::optional<DateTime> time = FromSystemTime(*created)) batch.SetStart(recording.row, *time);
      }
    }
  }
  lookedAtCount_ = 0;
}

}  // namespace ledgerly
