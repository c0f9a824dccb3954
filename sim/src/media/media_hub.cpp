#include "sim/src/media/media_hub.h"

#include <limits>

#include "sim/src/media/row_cached_jpeg.h"

namespace dvrsim {

MediaHub::Facts MediaHub::FactsOf(Device& device) {
  auto state = device.Lock();
  return {state->facts.channels, state->facts.width, state->facts.height, state->facts.rate};
}

MediaHub::MediaHub(Device& device) : MediaHub(device, FactsOf(device)) {}

MediaHub::MediaHub(Device& device, Facts facts)
    : device_(device), facts_(facts), picture_(facts.width, facts.height) {}

MediaHub::~MediaHub() = default;

std::shared_ptr<const EncodedPicture> MediaHub::MakePicture(int channel, uint64_t number, YuvPicture& scratch,
                                                            RowCachedJpeg& encoder, int64_t& lastStamp) {
  int64_t time;
  int shown = channel;
  {
    auto state = device_.Lock();
    time = state->clock.NowMilliseconds();
    // The multi-channel view shows what the device's view is switched to.
    if (channel == 0) shown = state->viewChannel;
  }
  // A camera never stamps two pictures with one moment: a feed that catches
  // up after a stall makes its pictures within a millisecond, so each one
  // gets at least the millisecond after the last. A clock set back by more
  // than a second is a real step back and is shown as one.
  if (time <= lastStamp && lastStamp - time < 1000) time = lastStamp + 1;
  lastStamp = time;
  picture_.Draw(shown, facts_.channels, time, scratch);
  auto encoded = std::make_shared<EncodedPicture>();
  encoded->number = number;
  encoded->stamp = StampText(TimeOf(time));
  encoded->jpeg = encoder.Encode(scratch, "devtime=" + encoded->stamp);
  if (encoded->jpeg.empty()) return nullptr;
  return encoded;
}

ChannelFeed& MediaHub::Feed(int channel) {
  std::lock_guard lock(mutex_);
  std::unique_ptr<ChannelFeed>& feed = feeds_.at(static_cast<size_t>(channel));
  if (!feed) {
    // The scratch picture and the encoder belong to the feed's one thread.
    auto scratch = std::make_shared<YuvPicture>(facts_.width, facts_.height);
    auto encoder = std::make_shared<RowCachedJpeg>(facts_.width, facts_.height);
    auto lastStamp = std::make_shared<int64_t>(std::numeric_limits<int64_t>::min());
    feed = std::make_unique<ChannelFeed>(
        [this, channel, scratch, encoder, lastStamp](uint64_t number) {
          return MakePicture(channel, number, *scratch, *encoder, *lastStamp);
        },
        facts_.rate);
  }
  return *feed;
}

uint64_t MediaHub::picturesMade() const {
  std::lock_guard lock(mutex_);
  uint64_t made = 0;
  for (const auto& feed : feeds_) {
    if (feed) made += feed->picturesMade();
  }
  return made;
}

}  // namespace dvrsim
