// How many channels a write "for every channel" covers. The engine reports a
// channel count at connection; a device type may also belong to a channel
// class (16, 8 or 4 channels). The two writes that use the rule test the
// classes in opposite orders, which matters only when the reported count and
// the type's class disagree.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

enum class ClassOrder {
  kFewestFirst,  // colour writes: 4, then 8, then 16
  kMostFirst,    // whole-configuration channel items: 16, then 8, then 4
};

// 1..16, or 0 when neither the count nor the type gives a number. connect may
// be nullptr (no reported count).
int WrittenChannelCount(const DvrConnectBlock* connect, unsigned deviceType, ClassOrder order);

}  // namespace onwatch
