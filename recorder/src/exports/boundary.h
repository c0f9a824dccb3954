// The one way every export calls into the recorder: no exception crosses
// the module boundary; one that arises becomes the export's failure result.
#pragma once

#include <utility>

#include "recorder/src/state/recorder.h"

namespace capturo {

template <typename Result, typename Operation>
Result AtBoundary(Result failure, Operation&& operation) noexcept {
  try {
    return std::forward<Operation>(operation)(ProcessRecorder());
  } catch (...) {
    return failure;
  }
}

}  // namespace capturo
