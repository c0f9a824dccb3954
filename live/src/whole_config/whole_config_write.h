// Write code 1: the whole-configuration write, with the DDNS registration it
// may need first and the session updates after the device accepted it.
#pragma once

#include "dvr/onwatch.h"
#include "live/src/writer/device_writer.h"

namespace onwatch {

// Sets record's DDNS registration flag after success unless a registration failed.
int WriteWholeConfig(DeviceWriter& writer, DvrConfigAllRecord& record);

}  // namespace onwatch
