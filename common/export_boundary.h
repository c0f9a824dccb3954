// The one way an export of any library runs its C++: no exception crosses
// the C boundary. Each library's shim builds its own state access on top
// (the lock, the "not initialised" answer) and passes the state down.
#pragma once

#include <new>
#include <utility>

namespace dvr {

// body's result, or failure when body throws.
template <class Result, class Body>
Result AtBoundary(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

// The same, with a result of its own for running out of memory.
template <class Result, class Body>
Result AtBoundary(Result failure, Result outOfMemory, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    return outOfMemory;
  } catch (...) {
    return failure;
  }
}

// For an export without a result: a throwing body ends it quietly.
template <class Body>
void AtBoundary(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace dvr
