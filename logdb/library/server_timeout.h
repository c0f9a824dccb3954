// How long a call waits for the database server's answer before it fails:
// the build's LEDGERLY_SERVER_TIMEOUT_SECONDS (30 unless changed).
#pragma once

#include <chrono>

namespace ledgerly {

std::chrono::milliseconds ServerAnswerTimeout();

}  // namespace ledgerly
