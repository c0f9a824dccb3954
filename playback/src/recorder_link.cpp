// The recorder module binding.
#include "playback/src/recorder_link.h"

#include <array>
#include <cstring>
#include <utility>

#include "dvr/platform.h"
#include "dvr/recorder_module.h"

namespace rewindor {

RecorderLink RecorderLink::Load() {
  RecorderLink link;
  // A failed load leaves a null handle, which FileBeingRecorded answers with nothing.
  link.module_ = LoadLibraryA(DVR_RECORDER_MODULE_NAME);
  return link;
}

RecorderLink::~RecorderLink() {
  if (module_) FreeLibrary(module_);
}

// The source is left null, so only one of the two links frees the module.
RecorderLink::RecorderLink(RecorderLink&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}

RecorderLink& RecorderLink::operator=(RecorderLink&& other) noexcept {
  // Without this test a self-move would free the module and keep its dead handle.
  if (this != &other) {
    if (module_) FreeLibrary(module_);
    module_ = std::exchange(other.module_, nullptr);
  }
  return *this;
}

std::optional<std::string> RecorderLink::FileBeingRecorded(int index) const {
  if (!module_) return std::nullopt;
  // Resolved before every check: the module decides what it exports.
  auto getFileName = reinterpret_cast<DvrGetFileNameFn>(GetProcAddress(module_, "GetFileName"));
  if (!getFileName) return std::nullopt;
  std::array<char, DVR_RECORDER_FILE_NAME_SIZE> buffer{};
  if (getFileName(index, buffer.data()) == 0) return std::nullopt;
  // At most 495 characters are taken, even when the module wrote no NUL.
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
}

}  // namespace rewindor
