// The live pictures of one channel: made and encoded once per picture time
// while anyone watches, and handed to every watcher of that channel. Nobody
// watching, nothing is made.
//
// Lock order: a feed's mutex_ is never held while the picture source runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dvrsim {

struct EncodedPicture {
  uint64_t number = 0;    // counts up from 1 within the feed
  std::string jpeg;
  std::string stamp;      // device time, "YYYY-MM-DD HH:MM:SS.mmm"
};

// Makes the picture of one instant: the channel's JPEG and its stamp.
using PictureSource = std::function<std::shared_ptr<const EncodedPicture>(uint64_t number)>;

class ChannelFeed {
 public:
  ChannelFeed(PictureSource source, int rate);
  ~ChannelFeed();
  ChannelFeed(const ChannelFeed&) = delete;
  ChannelFeed& operator=(const ChannelFeed&) = delete;

  // A watcher while it lives: the first one starts the feed, the last one to
  // leave stops it.
  class Watch {
   public:
    explicit Watch(ChannelFeed& feed);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    // The first picture newer than `after`, waiting at most `wait`.
    std::shared_ptr<const EncodedPicture> Next(uint64_t after, std::chrono::milliseconds wait);

   private:
    ChannelFeed& feed_;
  };

  uint64_t picturesMade() const;

 private:
  void Run();

  const PictureSource source_;
  const std::chrono::microseconds period_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int watchers_ = 0;                                // guarded by mutex_
  bool running_ = false;                            // guarded by mutex_: the thread is on
  std::shared_ptr<const EncodedPicture> latest_;    // guarded by mutex_
  uint64_t made_ = 0;                               // guarded by mutex_
  std::thread thread_;                              // started and joined under the rules of Run
};

}  // namespace dvrsim
