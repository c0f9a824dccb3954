// The log database a recording's data files are logged in: DBAddRecord
// resolved from the database module the host names. Calls are made under one
// lock, so that once the module is detached no writer calls into it any more.
//
// Lock order: this lock is taken alone.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "dvr/ledgerly.h"
#include "dvr/types.h"

namespace capturo {

// How a data file came to be, as the kind of its RECORDLOG row.
enum class LogKind : int {
  kLoginRecording = DVR_LOG_RECORDING_1,   // first part of a recording started at login
  kManualRecording = DVR_LOG_RECORDING_2,  // first part of a manual recording
  kLaterPart = DVR_LOG_RECORDING_3,        // a later part of a split recording
};

class RecordingLog {
 public:
  // Resolves DBAddRecord in database (NULL detaches). True when found or
  // database is NULL; when not found logging is off.
  bool Attach(HMODULE database);

  // Logs one data file, when a database is attached. address is cut to the
  // row's 31 bytes; path is the file's full path.
  void Log(LogKind kind, const SYSTEMTIME& start, std::string_view address, const std::string& path);

 private:
  std::mutex mutex_;
  DvrDBAddRecordFn addRecord_ = nullptr;  // protected by mutex_
};

}  // namespace capturo
