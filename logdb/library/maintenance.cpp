// The maintenance run of DBRearrange and the time it stores.
#include "logdb/library/maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "common/calendar.h"
#include "common/date_time.h"
#include "common/recorded_files.h"
#include "common/recorded_paths.h"
#include "logdb/sql/date_time_text.h"

namespace ledgerly {
namespace {

// Leaves the newest kEventLogLimit rows (highest IDs) of LOG.
void TrimEventLog(LibraryState& state) {
  DbCursor& cursor = *state.cursor();
  std::optional<std::int32_t> oldestKept;
  if (cursor.Open("SELECT * FROM log ORDER BY ID") && cursor.RecordCount() > kEventLogLimit) {
    cursor.MoveFirst();
    for (int i = 0; i < cursor.RecordCount() - kEventLogLimit; ++i) cursor.MoveNext();
    std::int32_t id = 0;
    if (cursor.GetInteger("ID", id)) oldestKept = id;
  }
  cursor.Close();
  if (oldestKept) state.connection().Execute("DELETE * FROM log WHERE ID < " + std::to_string(*oldestKept));
}

// Gives the rows of query (in ascending ID order) the IDs 1, 2, 3... and sets
// the counter to follow them. Only rows whose ID changes are written.
void Renumber(DbCursor& cursor, const char* query, std::int32_t& counter) {
  if (!cursor.Open(query)) {
    counter = 1;
    return;
  }
  if (cursor.RecordCount() == 0) {
    counter = 1;
    cursor.Close();
    return;
  }
  // Should an update fail below, new rows still get IDs above every row.
  std::int32_t highest = 0;
  cursor.MoveLast();
  cursor.GetInteger("ID", highest);
  counter = highest < std::numeric_limits<std::int32_t>::max() ? highest + 1 : highest;

  cursor.MoveFirst();
  for (std::int32_t position = 1;; ++position) {
    if (cursor.IsAtEnd()) {
      counter = position;
      break;
    }
    std::int32_t id = 0;
    cursor.GetInteger("ID", id);
    if (id != position) {
      cursor.Edit();
      cursor.SetInteger("ID", position);
      if (!cursor.Update()) break;
    }
    cursor.MoveNext();
  }
  cursor.Close();
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The file's creation time in local time; its last change where the file
// system keeps no creation time.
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

// Every RECORDLOG row against its file: a row whose file is gone is deleted;
// a file too small to hold a recording is deleted with its index and row; a
// row without a valid start time gets the file's creation time.
void CheckRecordingFiles(DbCursor& cursor) {
  if (!cursor.Open("SELECT * FROM recordlog ORDER BY StartTime") || cursor.IsAtEnd()) {
    cursor.Close();
    return;
  }
  cursor.MoveFirst();
  do {
    SYSTEMTIME start{};
    if (const std::optional<DbValue> value = cursor.GetValue("StartTime")) {
      if (const DateTime* time = std::get_if<DateTime>(&*value)) start = ToSystemTime(*time);
    }
    std::string path;
    if (const std::optional<DbValue> value = cursor.GetValue("FileUrl")) {
      if (const std::string_view* text = std::get_if<std::string_view>(&*value)) path = *text;
    }

    if (path.empty() || !IsRegularFile(path)) {
      cursor.Delete();
    } else if (dvr::FileSize(path.c_str()) < kSmallestRecording) {
      ::unlink(path.c_str());
      // The index path whole, never cut to a buffer (a cut one could name another file).
      ::unlink(dvr::WithExtension(path, ".idx").c_str());
      cursor.Delete();
    } else if (!dvr::IsValidSystemTime(start)) {
      if (std::optional<SYSTEMTIME> created = CreationLocalTime(path)) {
        cursor.Edit();
        cursor.SetDateTime("StartTime", *created);
        cursor.Update();
      }
    }
    cursor.MoveNext();
  } while (!cursor.IsAtEnd());
  cursor.Close();
}

}  // namespace

int Rearrange(LibraryState& state, bool full, const SYSTEMTIME& now) {
  DbCursor* cursor = state.cursor();
  if (!cursor) return 0;
  cursor->Close();
  // One transaction: the run reaches the file whole or not at all, and its
  // many row updates cost one sync instead of one each.
  WriteGroup group(state.connection());
  IdCounters& counters = state.counters();

  TrimEventLog(state);
  Renumber(*cursor, "SELECT * FROM log ORDER BY ID", counters.eventLog);
  if (full) Renumber(*cursor, "SELECT * FROM recordlog ORDER BY ID", counters.recordLog);
  Renumber(*cursor, "SELECT * FROM addressbook ORDER BY ID", counters.addressBook);
  if (!full) return 0;
  Renumber(*cursor, "SELECT * FROM downloadlog ORDER BY ID", counters.downloadLog);
  Renumber(*cursor, "SELECT * FROM MissObjlog ORDER BY ID", counters.missObject);
  CheckRecordingFiles(*cursor);
  std::string update = "UPDATE ArrangeTime SET LastArrangeTime=#";
  update += StatementDateTime(now);
  update += '#';
  return state.connection().Execute(update) ? 1 : 0;
}

int GetArrangeTime(LibraryState& state, SYSTEMTIME& target) {
  DbCursor* cursor = state.cursor();
  if (!cursor || !cursor->Open("SELECT * FROM ArrangeTime")) return 0;
  if (cursor->IsAtEnd()) {
    cursor->Close();
    return 0;
  }
  cursor->MoveFirst();
  target = SYSTEMTIME{};
  if (const std::optional<DbValue> value = cursor->GetValue("LastArrangeTime")) {
    if (const DateTime* time = std::get_if<DateTime>(&*value)) target = ToSystemTime(*time);
  }
  cursor->Close();
  return 1;
}

}  // namespace ledgerly
