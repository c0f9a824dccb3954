// Checking RECORDLOG rows against the recorded files.
#include "logdb/library/recording_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "common/date_time.h"
#include "common/recorded_paths.h"

namespace ledgerly {
namespace {

constexpr size_t kBatchRows = 4096;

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

// The row changes of a batch, written in one transaction.
class CheckWriter {
 public:
  explicit CheckWriter(LibraryState& state) : state_(state) {}

  void Delete(RowIdentity row) {
    deletions_.push_back(row);
    FlushWhenFull();
  }
  void SetStart(RowIdentity row, const DateTime& start) {
    starts_.push_back({row, start});
    FlushWhenFull();
  }

  void Flush() EXCLUDES(state_.writeLock()) {
    if (deletions_.empty() && starts_.empty()) return;
    {
      dvr::LockGuard lock(state_.writeLock());
      DbConnection& connection = state_.connection();
      WriteGroup group(connection);
      connection.DeleteRows(kTable, deletions_);
      for (const auto& [row, start] : starts_) {
        const ColumnValue value{"StartTime", start};
        connection.UpdateRow(kTable, row, std::span(&value, 1));
      }
    }
    deletions_.clear();
    starts_.clear();
  }

 private:
  static constexpr std::string_view kTable = "recordlog";
  void FlushWhenFull() {
    if (deletions_.size() + starts_.size() >= kBatchRows) Flush();
  }

  LibraryState& state_;
  std::vector<RowIdentity> deletions_;
  std::vector<std::pair<RowIdentity, DateTime>> starts_;
};

}  // namespace

void CheckRecordingFiles(LibraryState& state, TableCursor& cursor) {
  const std::string_view columns[] = {"StartTime", "FileUrl"};
  if (!cursor.OpenRowScan("recordlog", columns, "")) return;
  CheckWriter writer(state);
  for (; !cursor.IsAtEnd() && !state.stopping(); cursor.MoveNext()) {
    const std::optional<RowIdentity> row = cursor.CurrentRow();
    if (!row) continue;
    SYSTEMTIME start{};
    if (const std::optional<DbValue> value = cursor.GetValue("StartTime")) {
      if (const DateTime* time = std::get_if<DateTime>(&*value)) start = ToSystemTime(*time);
    }
    std::string path;
    if (const std::optional<DbValue> value = cursor.GetValue("FileUrl")) {
      if (const std::string_view* text = std::get_if<std::string_view>(&*value)) path = *text;
    }

    // The one question to the file system for every row: is it a file, and
    // of what size.
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      writer.Delete(*row);
    } else if (info.st_size < static_cast<off_t>(kSmallestRecording)) {
      ::unlink(path.c_str());
      // The index path whole, never cut to a buffer (a cut one could name another file).
      ::unlink(dvr::WithExtension(path, ".idx").c_str());
      writer.Delete(*row);
    } else if (!dvr::IsValidSystemTime(start)) {
      if (std::optional<SYSTEMTIME> created = CreationLocalTime(path)) {
        if (std::optional<DateTime> time = FromSystemTime(*created)) writer.SetStart(*row, *time);
      }
    }
  }
  writer.Flush();
  cursor.Close();
}

}  // namespace ledgerly
