// The boundary of every operation and export: no exception leaves the
// library; one becomes the failure answer 0.
#pragma once

namespace dvrengine {

template <typename F>
int GuardedCall(F&& body) {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

// An operation of a table: finds the engine behind the table pointer (0 for
// a pointer this library did not make) and runs the operation on it.
template <typename Engine, typename Com, typename F>
int GuardedOn(Com* self, F&& operation) {
  Engine* engine = Engine::From(self);
  if (engine == nullptr) return 0;
  return GuardedCall([&] { return operation(*engine); });
}

}  // namespace dvrengine
