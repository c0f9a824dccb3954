// Counts the allocations made on the calling thread. The test binary that
// includes allocation_counter.cpp sees every allocation of the program and of
// the libraries it loads: it replaces the global operator new, or, under
// ThreadSanitizer (whose runtime defines operator new itself and may be
// linked statically), counts through the sanitizer's allocation hooks, which
// see operator new and malloc alike.
#pragma once

#include <cstddef>

namespace dvr::testing {

size_t AllocationsOnThisThread();

}  // namespace dvr::testing
