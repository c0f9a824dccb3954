// Faulty-file statements in the database library's dialect.
#include "playback/src/faulty_files.h"

#include "dvr/platform.h"
#include "playback/src/play_slot.h"

namespace rewindor {

namespace {

// Text inside a quoted SQL literal: single quotes doubled.
void AppendQuoted(std::string& statement, std::string_view text) {
  for (char c : text) {
    statement += c;
    if (c == '\'') statement += '\'';
  }
}

}  // namespace

std::string FaultyFileStatement(uint8_t kind, int32_t logId, std::string_view path) {
  std::string statement;
  if (kind == 1) {
    // The rows of the file and of its later parts, whose paths begin with
    // it. The prefix is compared byte for byte: on a file system where
    // letter case counts, a path that differs only in case is another
    // recording (the dialect's LIKE would fold case), and no character of
    // the path acts as a wildcard.
    statement = "UPDATE recordlog SET ErrorMark=TRUE WHERE substr(FileUrl, 1, length('";
    AppendQuoted(statement, path);
    statement += "')) = '";
    AppendQuoted(statement, path);
    statement += "'";
  } else {
    statement = "UPDATE downloadlog SET Error=TRUE, ErrorFile='";
    AppendQuoted(statement, path);
    statement += "' WHERE ID=" + std::to_string(logId);
  }
  return statement;
}

FaultyFileMarker FaultyFileMarker::FromModule(HMODULE databaseModule) {
  FaultyFileMarker marker;
  if (databaseModule) {
    marker.execute_ = reinterpret_cast<DvrDBExecuteSQLFn>(GetProcAddress(databaseModule, "DBExecuteSQL"));
  }
  return marker;
}

void FaultyFileMarker::Mark(const PlaySlot& slot) const {
  const std::string_view path = slot.CurrentPath();
  if (!execute_ || path.empty()) return;
  const RewindorPlaySlot& record = slot.record();
  execute_(FaultyFileStatement(record.kind, record.logId, path).c_str(), 1);
}

}  // namespace rewindor
