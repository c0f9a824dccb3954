// How many channels a write covers for a device type.
#include "live/src/writer/channel_count.h"

#include "live/src/state/device_types.h"

namespace onwatch {

int WrittenChannelCount(const DvrConnectBlock* connect, unsigned deviceType, ClassOrder order) {
  const int reported = connect != nullptr ? connect->channelCount : 0;
  const int typeClass = device_types::ChannelClass(deviceType);
  static constexpr int kFewestFirst[] = {4, 8, 16};
  static constexpr int kMostFirst[] = {16, 8, 4};
  for (int channels : order == ClassOrder::kFewestFirst ? kFewestFirst : kMostFirst) {
    // The order decides when the two sources disagree: a reported count of 8 with a type of class
    // 16 gives 8 for kFewestFirst and 16 for kMostFirst.
    if (reported == channels || typeClass == channels) return channels;
  }
  // No class matched: a reported 5 is returned as 5, a missing count as 0.
  return reported >= 1 && reported <= DVR_CHANNELS ? reported : 0;
}

}  // namespace onwatch
