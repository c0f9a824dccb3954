// The recorder module, loaded by its module name. The playback library asks it
// only one thing: which file it is writing for a play slot, so that a file
// still being recorded is opened as such. Without the module (or its
// GetFileName) no file counts as being recorded.
#pragma once

#include <optional>
#include <string>

#include "dvr/types.h"

namespace rewindor {

class RecorderLink {
 public:
  RecorderLink() = default;
  // Loads the module if it is there.
  static RecorderLink Load();
  ~RecorderLink();
  RecorderLink(RecorderLink&& other) noexcept;
  RecorderLink& operator=(RecorderLink&& other) noexcept;

  // The path of the file being recorded for play slot index, when the module
  // says one is. The module's answer is read within its 496-byte buffer.
  std::optional<std::string> FileBeingRecorded(int index) const;

 private:
  HMODULE module_ = nullptr;
};

}  // namespace rewindor
