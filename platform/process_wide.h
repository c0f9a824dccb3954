// Process-wide objects of the platform layer.
#pragma once

namespace dvrplatform {

// The one instance of T for the whole process, built on first use and never
// destroyed: host threads may still post messages, free blocks or close
// devices while the process runs its exit handlers, and must not find the
// registries already torn down.
template <class T>
T& ProcessWide() {
  static T* const instance = new T();
  return *instance;
}

}  // namespace dvrplatform
