// SYSTEMTIME as text, "YYYY-MM-DD HH:MM:SS", the form every line of dvrview
// shows a device or log time in.
#pragma once

#include <string>

#include "dvr/types.h"

namespace dvrview {

std::string TimeText(const SYSTEMTIME& time);

}  // namespace dvrview
