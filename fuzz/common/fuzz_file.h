// A file in a private temporary folder that a fuzz target rewrites with each
// input, so that the file readers see exactly the fuzzer's bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "common/testing/temp_folder.h"

namespace dvr::fuzzing {

// The process's folder; removed when the process ends normally.
inline const dvr::testing::TempFolder& Folder() {
  static const dvr::testing::TempFolder folder;
  return folder;
}

// Writes bytes as the whole content of name in the folder; returns its path.
inline std::string WriteInput(const char* name, std::span<const uint8_t> bytes) {
  return Folder().Write(name, bytes);
}

// Stops the process on a broken promise, so that the fuzzer reports it.
inline void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace dvr::fuzzing
