// The export shim's one way into the library: the library state fetched once
// per call and handed down, with the common boundary helper around the call,
// so that no exception crosses into the host.
#pragma once

#include "common/export_boundary.h"
#include "live/src/state/library_state.h"

namespace onwatch {

// body(state)'s result, or failure when it throws.
template <typename Result, typename Body>
Result WithLibrary(Result failure, Body&& body) noexcept {
  return dvr::AtBoundary(failure, [&]() -> Result { return body(LibraryState::Get()); });
}

template <typename Body>
void WithLibrary(Body&& body) noexcept {
  dvr::AtBoundary([&] { body(LibraryState::Get()); });
}

}  // namespace onwatch
