// Opening the library state on its file, the counters, records in groups,
// and the flush write.
#include "logdb/library/library_state.h"

#include <array>
#include <string>

#include "logdb/library/record_statements.h"
#include "logdb/library/server_timeout.h"

namespace ledgerly {
namespace {

// The numbers 1 to 128, each followed by a comma: 404 characters that every
// flush write puts into FlushBuffer.
std::string FlushText() {
  std::string text;
  for (int i = 1; i <= 128; ++i) text += std::to_string(i) + ",";
  return text;
}

}  // namespace

LibraryState::LibraryState(std::string_view folder, std::string_view fileName, std::string_view password,
                           int compactThresholdPercent, std::string_view serverConnectionString,
                           FairLock& cursorLock)
    : flushText_(FlushText()),
      cursorLock_(cursorLock),
      records_([this](GroupCommit::Batch batch) { CommitRecords(batch); }) {
  const std::string path = std::string(folder) + std::string(fileName);
  const std::string copyPath = std::string(folder) + std::string(kCompactionFileName);
  {
    dvr::LockGuard writeLock(writeLock_);
    if (!serverConnectionString.empty()) {
      if (!connection_.OpenServer(std::string(serverConnectionString), ServerAnswerTimeout())) return;
    } else if (!connection_.Open(path, password)) {
      return;
    }
    // A compaction that cannot run (a file already at the copy's place, the
    // file in use) is skipped and the file opened as it is.
    connection_.CompactIfWorthIt(copyPath, compactThresholdPercent);
    if (!connection_.IsOpen()) return;
  }
  IdCounters counters;
  {
    dvr::LockGuard cursorLock(cursorLock_);
    cursor_.emplace(connection_, writeLock_);
    ReadVersion();
    counters = ReadCounters();
  }
  dvr::LockGuard writeLock(writeLock_);
  counters_ = counters;
  ready_ = true;
}

LibraryState::~LibraryState() {
  dvr::LockGuard cursorLock(cursorLock_);
  if (cursor_) cursor_->Close();
  dvr::LockGuard writeLock(writeLock_);
  // The server's counters are written with each commit, by whichever viewer logs.
  if (ready_ && !connection_.OnServer()) connection_.Execute(CounterUpdateOfAll(counters_));
  cursor_.reset();
  connection_.Close();
}

void LibraryState::ReadVersion() {
  if (cursor_->Open("SELECT * FROM dbversion") && !cursor_->IsAtEnd()) {
    std::int32_t version = 0;
    if (cursor_->GetInteger("version", version)) version_ = version;
  }
  cursor_->Close();
}

IdCounters LibraryState::ReadCounters() {
  IdCounters counters;
  if (cursor_->Open("SELECT * FROM logID") && cursor_->RecordCount() != 0 && cursor_->MoveFirst()) {
    const std::array<std::pair<const char*, std::int64_t*>, 5> columns = {{
        {"EventLogID", &counters.eventLog},
        {"RecordLogID", &counters.recordLog},
        {"DownLoadLogID", &counters.downloadLog},
        {"AddressBookID", &counters.addressBook},
        {"MissObjectID", &counters.missObject},
    }};
    // Null and values of 0 or below start a counter at 1; another type leaves it at 1.
    for (const auto& [column, counter] : columns) {
      const std::optional<DbValue> value = cursor_->GetValue(column);
      if (!value) continue;
      if (IsNull(*value)) {
        *counter = CounterFromStored(0);
      } else if (const std::int64_t* stored = std::get_if<std::int64_t>(&*value)) {
        *counter = CounterFromStored(*stored);
      }
    }
  }
  cursor_->Close();
  return counters;
}

void LibraryState::ExecuteWithFlush(std::string_view statement, bool flush) {
  dvr::LockGuard lock(writeLock_);
  if (!flush) {
    connection_.Execute(statement);
    return;
  }
  WriteGroup group(connection_);
  connection_.Execute(statement);
  WriteFlush();
}

void LibraryState::WriteFlush() {
  const ColumnValue buffer{"Buffer", std::string_view(flushText_)};
  connection_.UpdateEveryRow("FlushBuffer", std::span(&buffer, 1));
}

bool LibraryState::LoadSharedCounters() {
  const std::string_view columns[] = {CounterColumn(LogCounter::kEvent), CounterColumn(LogCounter::kRecord),
                                      CounterColumn(LogCounter::kAddressBook), CounterColumn(LogCounter::kDownload),
                                      CounterColumn(LogCounter::kMissObject)};
  const std::optional<std::vector<std::int64_t>> stored = connection_.LockSingleRow("LogID", columns);
  if (!stored) return false;
  for (size_t i = 0; i < stored->size(); ++i) {
    CounterValue(counters_, static_cast<LogCounter>(i)) = CounterFromStored((*stored)[i]);
  }
  return true;
}

void LibraryState::CommitRecords(GroupCommit::Batch batch) {
  try {
    dvr::LockGuard lock(writeLock_);
    // One transaction: the rows, the counters' new values and the flush
    // write reach the disk together, with one sync. A failed insert still
    // uses up its ID.
    WriteGroup group(connection_);
    // On the server other viewers log too: each commit takes its IDs from
    // the stored counters, whose row it holds locked until it ends, so that
    // IDs never repeat across viewers and LogID always names the next ones.
    if (connection_.OnServer() && !LoadSharedCounters()) return;
    // IDs first, in the order the records came; a record whose counter is
    // exhausted is refused, and nothing of it is written.
    std::vector<RecordRow> rows(batch.size());
    size_t taken = 0;
    std::array<bool, 5> moved{};
    for (PendingRecord* record : batch) {
      const LogCounter counter = *CounterOfKind(record->kind);
      if (const std::optional<std::int32_t> id = TakeId(CounterValue(counters_, counter))) {
        MakeRecordRow(record->kind, record->entry, *id, record->now, rows[taken++]);
        moved[static_cast<size_t>(counter)] = true;
      }
    }
    if (taken == 0) return;
    for (size_t i = 0; i < taken; ++i) connection_.InsertRow(rows[i].table, rows[i].values);
    for (size_t i = 0; i < moved.size(); ++i) {
      if (!moved[i]) continue;
      const LogCounter counter = static_cast<LogCounter>(i);
      const ColumnValue next{CounterColumn(counter), CounterValue(counters_, counter)};
      connection_.UpdateEveryRow("LogID", std::span(&next, 1));
    }
    WriteFlush();
  } catch (...) {
    // Out of memory: the batch is lost as a failed commit would be, and its
    // callers are released all the same.
  }
}

}  // namespace ledgerly
