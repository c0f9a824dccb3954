// The device's live pictures: one feed per channel (0 the multi-channel
// view), made on first use, each drawing and encoding its own pictures.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "sim/src/device/device.h"
#include "sim/src/media/channel_feed.h"
#include "sim/src/media/test_picture.h"

namespace dvrsim {

class MediaHub {
 public:
  explicit MediaHub(Device& device);
  ~MediaHub();
  MediaHub(const MediaHub&) = delete;
  MediaHub& operator=(const MediaHub&) = delete;

  // The feed of channel 0..16 (0: the multi-channel view).
  ChannelFeed& Feed(int channel);
  // Pictures encoded so far, all feeds together.
  uint64_t picturesMade() const;

 private:
  std::shared_ptr<const EncodedPicture> MakePicture(int channel, uint64_t number, YuvPicture& scratch,
                                                    class RowCachedJpeg& encoder, int64_t& lastStamp);

  struct Facts {
    int channels, width, height, rate;
  };
  MediaHub(Device& device, Facts facts);
  static Facts FactsOf(Device& device);

  Device& device_;
  const Facts facts_;
  const TestPicture picture_;  // the bars, shared by every feed
  mutable std::mutex mutex_;
  std::array<std::unique_ptr<ChannelFeed>, 17> feeds_;  // guarded by mutex_
};

}  // namespace dvrsim
