// What the tests that load a shared library as a host does (dlopen) share:
// the library's checked-in list of exports (its exports.txt: one symbol a
// line, '#' lines are comments) and typed look-ups of its symbols.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

namespace dvr::testing {

std::vector<std::string> ReadExportsList(const std::string& path);

// The symbol name of library as a Function, or nullptr.
template <class Function>
Function Symbol(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace dvr::testing
