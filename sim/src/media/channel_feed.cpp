/*
 * Runs one thread per feed that makes pictures while there are watchers. Watch objects count
 * themselves in and out, and Run publishes each picture in latest_, where Next picks it up. The
 * mutex guards the shared state, and changed_ serves both directions: new pictures for watchers,
 * and the last departure for the thread.
 */
#include "sim/src/media/channel_feed.h"

namespace dvrsim {

ChannelFeed::ChannelFeed(PictureSource source, int rate)
    : source_(std::move(source)), period_(std::chrono::microseconds(1000000 / std::max(rate, 1))) {}

ChannelFeed::~ChannelFeed() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    watchers_ = 0;
    // Moved out so that the join happens without the mutex, which Run needs in order to see the
    // zero and return.
    thread = std::move(thread_);
  }
  changed_.notify_all();
  if (thread.joinable()) thread.join();
}

ChannelFeed::Watch::Watch(ChannelFeed& feed) : feed_(feed) {
  std::thread finished;
  {
    std::lock_guard lock(feed_.mutex_);
    // If the old thread has not yet noticed that the last watcher left, running_ is still true and
    // it simply carries on for the new one.
    if (++feed_.watchers_ > 1 || feed_.running_) return;
    // A thread that ended after the last watcher left is joined before a new one starts.
    finished = std::move(feed_.thread_);
    feed_.running_ = true;
  }
  if (finished.joinable()) finished.join();
  std::lock_guard lock(feed_.mutex_);
  feed_.thread_ = std::thread(&ChannelFeed::Run, &feed_);
}

ChannelFeed::Watch::~Watch() {
  {
    std::lock_guard lock(feed_.mutex_);
    --feed_.watchers_;
  }
  feed_.changed_.notify_all();
}

std::shared_ptr<const EncodedPicture> ChannelFeed::Watch::Next(uint64_t after, std::chrono::milliseconds wait) {
  std::unique_lock lock(feed_.mutex_);
  feed_.changed_.wait_for(lock, wait, [&] { return feed_.latest_ && feed_.latest_->number > after; });
  // On a timeout this is still false and the caller gets null.
  if (feed_.latest_ && feed_.latest_->number > after) return feed_.latest_;
  return nullptr;
}

uint64_t ChannelFeed::picturesMade() const {
  std::lock_guard lock(mutex_);
  return made_;
}

void ChannelFeed::Run() {
  auto due = std::chrono::steady_clock::now();
  uint64_t number = 0;
  {
    std::lock_guard lock(mutex_);
    // Numbering goes on after a restart, so an `after` value from an earlier watch still works.
    if (latest_) number = latest_->number;
  }
  while (true) {
    std::shared_ptr<const EncodedPicture> picture = source_(++number);
    {
      std::unique_lock lock(mutex_);
      // A null picture uses up its number but leaves latest_ in place.
      if (picture) {
        latest_ = picture;
        ++made_;
      }
      changed_.notify_all();
      due += period_;
      // A feed that fell behind does not hurry to catch up.
      const auto now = std::chrono::steady_clock::now();
      // At 25 pictures a second the period is 40 ms: once the next picture is more than 40 ms
      // overdue, the schedule restarts from now.
      if (due < now - period_) due = now;
      changed_.wait_until(lock, due, [&] { return watchers_ == 0; });
      if (watchers_ == 0) {
        running_ = false;
        return;
      }
    }
  }
}

}  // namespace dvrsim
