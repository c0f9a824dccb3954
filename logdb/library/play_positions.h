// The last play position of each device, kept in the playback table (schema
// version 4 on) under the device's name.
#pragma once

#include <string_view>

#include "dvr/types.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

// Stores the position in the row of the device (see PlayPositionQuery),
// adding one when there is none. An invalid position stores nothing.
void SetPlayPos(LibraryState& state, std::string_view name, const SYSTEMTIME& position);

// 1 when the device's row holds a valid position, copied into target.
int GetPlayPos(LibraryState& state, std::string_view name, SYSTEMTIME& target);

// The rows whose devname begins with name, matched literally: the shortest
// first, so that a row of exactly that name wins over a longer one. An empty
// name matches only the row of the empty name.
std::string PlayPositionQuery(std::string_view name);

}  // namespace ledgerly
