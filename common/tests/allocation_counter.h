// Counts the allocations made through operator new on the calling thread.
// The test binary that includes allocation_counter.cpp replaces the global
// operator new, so every allocation of the program and of the libraries it
// loads is seen.
#pragma once

#include <cstddef>

namespace dvr::testing {

size_t AllocationsOnThisThread();

}  // namespace dvr::testing
