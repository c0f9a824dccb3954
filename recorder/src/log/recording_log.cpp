// Logging data files as RECORDLOG rows.
#include "recorder/src/log/recording_log.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dvr/platform.h"

namespace capturo {

bool RecordingLog::Attach(HMODULE database) {
  auto addRecord =
      database ? reinterpret_cast<DvrDBAddRecordFn>(GetProcAddress(database, "DBAddRecord")) : nullptr;
  std::lock_guard lock(mutex_);
  addRecord_ = addRecord;
  return database == nullptr || addRecord != nullptr;
}

void RecordingLog::Log(LogKind kind, const SYSTEMTIME& start, std::string_view address, const std::string& path) {
  // The entry ends in the path, read to its NUL: a block long enough for it.
  std::vector<uint8_t> block(std::max(sizeof(DvrRecordLogEntry), offsetof(DvrRecordLogEntry, filePath) + path.size() + 1));
  auto* entry = reinterpret_cast<DvrRecordLogEntry*>(block.data());
  entry->startTime = start;
  std::memcpy(entry->address, address.data(), std::min(address.size(), sizeof entry->address - 1));
  std::memcpy(block.data() + offsetof(DvrRecordLogEntry, filePath), path.data(), path.size());
  std::lock_guard lock(mutex_);
  if (addRecord_) addRecord_(static_cast<int>(kind), entry);
}

}  // namespace capturo
