// One play slot's player: a thread of its own that plays a track at the pace
// of its time stamps, in the motion the play control asks for, decodes its
// pictures, and calls the playback library back with pictures, sound and
// status texts. Commands from the host's threads are queued and taken by the
// thread one at a time, so that every step gives its own picture.
//
// Locks: mutex_ guards the command queue and the stop flag only; the thread
// never holds it while it reads, decodes or calls back.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "dvr/stream_engine.h"
#include "engine/src/media/mulaw_decoder.h"
#include "engine/src/media/picture_converter.h"
#include "engine/src/media/picture_flip.h"
#include "engine/src/playback/picture_decoder.h"
#include "engine/src/playback/play_clock.h"
#include "engine/src/playback/play_command.h"
#include "engine/src/playback/play_range.h"
#include "engine/src/playback/player_stats.h"
#include "engine/src/playback/recording_track.h"
#include "engine/src/playback/track_growth.h"
#include "engine/src/util/guarded_value.h"

namespace dvrengine {

using PlaybackCallbackTable = GuardedValue<DvrPlaybackCallbacks>;

struct PlayerSetup {
  int index = 0;                          // 1..16, 17 the download
  std::unique_ptr<RecordingTrack> track;  // read as far as it is on disk
  PlayRange range;
  uint8_t codec = 0;                      // DVR_MEDIA_CODEC_... of the pictures; 0 = of the first
  bool truncated = false;                 // the track's file lost its end
  Motion motion;                          // at the start
  int displayMode = 2;                    // 0 hidden, 2 pictures, 3 pictures and sound
  bool following = false;                 // a file still being recorded
  long followIdleMs = 5000;               // it counts as ended once it has not grown this long
  std::shared_ptr<TrackGrowth> growth;    // a download still being written, or null
  int pixelFormat = 0;                    // DVR_PIXEL_...
};

class Player {
 public:
  using Clock = std::chrono::steady_clock;

  Player(PlayerSetup setup, const PlaybackCallbackTable& callbacks);
  ~Player();  // stops
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // false when no thread can be had or no decoder for the codec.
  bool Start();
  // Ends the thread and waits for it, so that no callback of the player runs
  // afterwards. On the thread itself (from a callback) it only asks; the
  // thread then ends when the callback returns and is joined by the destructor.
  void Stop();
  bool OnOwnThread() const;

  void Command(const PlayCommand& command);
  // Moves to the first picture at or after `seconds` of the track (its
  // position); shown at once, also while paused.
  void Seek(int seconds);
  // DVR_FLIP_... ; false for another value.
  bool SetFlip(int mode);
  // 0, 2 or 3; false for another value.
  bool SetDisplay(int mode);
  DvrEnginePlayerStats Stats() const { return stats_.Snapshot(); }
  int index() const { return index_; }

 private:
  struct Queued {
    enum Kind { kPlay, kSeek } kind = kPlay;
    PlayCommand command;
    int seconds = 0;
  };
  enum class Notice { kEndOfFile = 1, kStartOfFile = 2, kError = 3, kFaulty = 4 };

  void Run();
  // Takes one queued command; false when none.
  bool TakeCommand(Queued& out);
  void Apply(const Queued& queued, Clock::time_point now);
  // Does what is due now; the time to look again, or nothing to wait for a command.
  std::optional<Clock::time_point> Advance(Clock::time_point now);
  std::optional<Clock::time_point> AtEnd(Clock::time_point now);
  std::optional<Clock::time_point> AtStart();

  // The last video frame there is to play (the range's, or the track's).
  std::optional<size_t> LastIndex() const;
  size_t NextForward(size_t from) const;
  size_t NextBackward(size_t from) const;
  // Whether the pictures the play head has passed are left out, reaching
  // the latest: always above normal speed, at it only far behind.
  bool LeavesLateOut(int64_t dueMs, int64_t head) const;
  void Reanchor(Clock::time_point now);
  // Reads what has come to a growing track; true when frames came.
  bool Grow(Clock::time_point now);
  bool MoreMayCome(Clock::time_point now);

  // backward: a backward player asks next for the pictures before this one.
  void Show(size_t video, bool backward);
  void DeliverFrame(size_t video, const uint8_t* pixels, int width, int height);
  // Hands on the sound the play head has passed; when the next is due.
  std::optional<Clock::time_point> DeliverSound(Clock::time_point now);
  void Report(Notice notice, const char* reason = nullptr);
  uint8_t Progress(size_t video) const;
  bool SoundOn() const;

  const int index_;
  const PlaybackCallbackTable& callbacks_;
  PlayerSetup setup_;
  RecordingTrack& track_;
  PlayerStats stats_;
  PictureDecoder decoder_;
  PictureConverter converter_;
  MulawDecoder mulaw_;
  AVPixelFormat pixelFormat_;
  std::atomic<int> displayMode_;
  std::atomic<int> flipMode_{0};

  // The thread's own state.
  Motion motion_;
  bool paused_ = false;
  bool halted_ = false;       // after an error notice: nothing moves until a command
  bool atBoundary_ = false;   // the start or end was reported and nothing moved since
  std::optional<size_t> shown_;        // the video frame shown last
  std::optional<size_t> pendingShow_;  // to show at once (start, step, seek)
  bool started_ = false;               // the first picture was placed
  PlayClock clock_;
  size_t soundCursor_ = 0;             // in track_.frames()
  Clock::time_point lastGrowth_;
  std::vector<uint8_t> soundPayload_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Queued> queue_;  // guarded by mutex_
  bool stop_ = false;         // guarded by mutex_
  std::mutex threadMutex_;
  std::thread thread_;        // guarded by threadMutex_
  std::atomic<std::thread::id> threadId_{};
};

}  // namespace dvrengine
