// Opening the library state on its file, the counters, and the flush write.
#include "logdb/library/library_state.h"

#include <string>

#include "logdb/store/compaction.h"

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

LibraryState::LibraryState(std::string_view folder, std::string_view fileName, std::string_view password) {
  const std::string path = std::string(folder) + std::string(fileName);
  const std::string copyPath = std::string(folder) + std::string(kCompactionFileName);
  // A compaction that cannot run (a file already at the copy's place, the
  // file in use, a wrong password) is skipped and the file opened as it is.
  CompactInPlace(path, copyPath, password);
  if (!connection_.Open(path, password)) return;
  cursor_.emplace(connection_);
  ReadVersion();
  LoadCounters();
}

LibraryState::~LibraryState() {
  connection_.Execute(CounterUpdateOfAll());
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

void LibraryState::LoadCounters() {
  if (cursor_->Open("SELECT * FROM logID") && cursor_->RecordCount() != 0 && cursor_->MoveFirst()) {
    cursor_->GetInteger("EventLogID", counters_.eventLog);
    cursor_->GetInteger("RecordLogID", counters_.recordLog);
    cursor_->GetInteger("DownLoadLogID", counters_.downloadLog);
    cursor_->GetInteger("AddressBookID", counters_.addressBook);
    cursor_->GetInteger("MissObjectID", counters_.missObject);
  }
  cursor_->Close();
  for (std::int32_t* counter : {&counters_.eventLog, &counters_.recordLog, &counters_.downloadLog,
                                &counters_.addressBook, &counters_.missObject}) {
    if (*counter <= 0) *counter = 1;
  }
}

void LibraryState::ExecuteWithFlush(std::string_view statement, bool flush) {
  static const std::string kFlushWrite = "UPDATE FlushBuffer SET Buffer='" + FlushText() + "'";
  if (!flush) {
    connection_.Execute(statement);
    return;
  }
  WriteGroup group(connection_);
  connection_.Execute(statement);
  connection_.Execute(kFlushWrite);
}

std::string LibraryState::CounterUpdateOfAll() const {
  return "UPDATE LogID SET EventLogID=" + std::to_string(counters_.eventLog) +
         ", RecordLogID=" + std::to_string(counters_.recordLog) +
         ", DownLoadLogID=" + std::to_string(counters_.downloadLog) +
         ", AddressBookID=" + std::to_string(counters_.addressBook) +
         ", MissObjectID=" + std::to_string(counters_.missObject);
}

}  // namespace ledgerly
