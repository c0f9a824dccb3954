// Helpers of the layout checks.
#pragma once

#include <cstddef>
#include <cstdint>

// True on a target whose addresses are 32 bits wide: there every record must
// match the asserted offsets and sizes exactly, including records holding
// addresses.
#define DVR_ABI32 (UINTPTR_MAX == 0xFFFFFFFFu)

#define DVR_CHECK_SIZE(type, size) static_assert(sizeof(type) == (size), #type " size")
#define DVR_CHECK_OFFSET(type, member, offset) \
  static_assert(offsetof(type, member) == (offset), #type "." #member " offset")
