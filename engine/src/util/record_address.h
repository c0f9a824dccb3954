// Callbacks take the address of the record they are handed as a long value.
#pragma once

#include <cstdint>

namespace dvrengine {

inline long RecordAddress(const void* record) { return static_cast<long>(reinterpret_cast<intptr_t>(record)); }

}  // namespace dvrengine
