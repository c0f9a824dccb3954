// Faulty-file statements in the database library's dialect.
#include "playback/src/faulty_files.h"

#include "dvr/platform.h"
#include "playback/src/play_slot.h"

namespace rewindor {

namespace {

// The escape character of the prefix pattern.
constexpr char kLikeEscape = '\\';

// Text inside a quoted SQL literal: single quotes doubled.
void AppendQuoted(std::string& statement, std::string_view text) {
  for (char c : text) {
    statement += c;
    if (c == '\'') statement += '\'';
  }
}

// Text inside a quoted LIKE pattern that must match itself only. The
// database's patterns know three special characters: % (any run), _ (any one)
// and [ (a set).
void AppendLiteralPattern(std::string& statement, std::string_view text) {
  for (char c : text) {
    if (c == '%' || c == '_' || c == '[' || c == kLikeEscape) statement += kLikeEscape;
    statement += c;
    if (c == '\'') statement += '\'';
  }
}

}  // namespace

std::string FaultyFileStatement(uint8_t kind, int32_t logId, std::string_view path) {
  std::string statement;
  if (kind == 1) {
    statement = "UPDATE recordlog SET ErrorMark=TRUE WHERE FileUrl LIKE '";
    AppendLiteralPattern(statement, path);
    statement += "%' ESCAPE '";
    statement += kLikeEscape;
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
