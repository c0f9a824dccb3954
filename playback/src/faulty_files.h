// Marking files that cannot be played in the log database, through the
// database library's DBExecuteSQL. The slot's kind says where its recordings
// are listed: kind 1 in the recording log (every row of the file is marked),
// any other kind in the download log (the slot's own row).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dvr/ledgerly.h"
#include "dvr/types.h"

namespace rewindor {

class PlaySlot;

// The marking statement for a file path. The path is matched literally, letter
// case kept: it goes into the statement with its quotes doubled and is
// compared byte for byte, with no pattern.
std::string FaultyFileStatement(uint8_t kind, int32_t logId, std::string_view path);

class FaultyFileMarker {
 public:
  FaultyFileMarker() = default;
  // Resolves DBExecuteSQL from the database library; nothing is marked
  // without it.
  static FaultyFileMarker FromModule(HMODULE databaseModule);

  // Marks the slot's current file. A slot without a current file names no
  // file and marks nothing.
  void Mark(const PlaySlot& slot) const;

 private:
  DvrDBExecuteSQLFn execute_ = nullptr;
};

}  // namespace rewindor
