// A player's thread: commands, pace, pictures, sound and notices.
#include "engine/src/playback/player.h"

#include <algorithm>

#include "dvr/engine.h"
#include "dvr/rewindor.h"
#include "engine/src/media/pcm_packet.h"
#include "engine/src/media/pixel_formats.h"
#include "engine/src/util/bounded_text.h"
#include "engine/src/util/device_time.h"
#include "engine/src/util/record_address.h"
#include "engine/src/util/status_lines.h"
#include "engine/src/util/thread_cpu_clock.h"

namespace dvrengine {

namespace {

using namespace std::chrono_literals;

// A track that may still grow is looked at this often at its end.
constexpr auto kGrowthPoll = 40ms;
// Above normal speed a player shows at most 25 pictures a second: more
// would cost decoding that no eye sees, and the pace is kept by leaving
// pictures out.
constexpr int64_t kFewestMsBetweenPictures = 40;
// Fast through H.264, a key frame is shown rather than decoding more than
// this many pictures to reach the one the pace asks for.
constexpr size_t kMostCatchUp = 8;
// At normal speed a picture that is late is still shown, so that a short
// stall (a slow callback, a busy machine) loses nothing; a player this far
// behind moves on to the latest picture the pace has reached instead. Above
// normal speed the pace comes first: late pictures are always left out.
constexpr int64_t kMostLagAtNormalSpeedMs = 1000;

}  // namespace

// index_ is read before setup is moved from; what comes after uses setup_, because the parameter
// is empty by then. This relies on setup_ being declared before the members that read it. An
// unknown pixel format falls back to BGRA.
Player::Player(PlayerSetup setup, const PlaybackCallbackTable& callbacks)
    : index_(setup.index),
      callbacks_(callbacks),
      setup_(std::move(setup)),
      track_(*setup_.track),
      decoder_(track_, stats_),
      pixelFormat_(PixelFormatOf(setup_.pixelFormat).value_or(AV_PIX_FMT_BGRA)),
      displayMode_(setup_.displayMode),
      motion_(setup_.motion) {}

// Stop has already joined the thread unless this runs on the player's own thread. There a join
// would fail, and a std::thread destroyed while joinable ends the process, hence the detach.
Player::~Player() {
  Stop();
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

bool Player::Start() {
  // A download's codec is known only from its first picture.
  if (setup_.codec != 0 && !decoder_.Open(setup_.codec)) return false;
  std::lock_guard lock(threadMutex_);
  // A second Start while the thread is held changes nothing and counts as success.
  if (thread_.joinable()) return true;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    return false;
  }
  return true;
}

// Ends the thread and waits for it, except when called from one of the player's own callbacks:
// then it just sets the flag, and Run ends after the callback returns.
void Player::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under mutex_, so Run cannot miss it between testing its condition and going to sleep.
    stop_ = true;
  }
  wake_.notify_all();
  if (OnOwnThread()) return;
  std::thread thread;
  {
    std::lock_guard lock(threadMutex_);
    // Swapped out under the lock and joined outside it, so that only one of several callers joins
    // and none holds threadMutex_ while waiting.
    thread.swap(thread_);
  }
  if (thread.joinable()) thread.join();
}

bool Player::OnOwnThread() const { return threadId_.load() == std::this_thread::get_id(); }

// Only queues the command; the player's thread applies it between two pictures, so the playing
// state needs no lock.
void Player::Command(const PlayCommand& command) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({Queued::kPlay, command, 0});
  }
  wake_.notify_all();
}

void Player::Seek(int seconds) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({Queued::kSeek, {}, std::max(seconds, 0)});
  }
  wake_.notify_all();
}

// Takes effect with the next picture shown; a paused picture is not drawn again.
bool Player::SetFlip(int mode) {
  if (mode < DVR_FLIP_NONE || mode > DVR_FLIP_BOTH) return false;
  flipMode_.store(mode, std::memory_order_relaxed);
  return true;
}

// 0 hides the pictures, 2 shows them, 3 adds sound. Other values are refused and leave the mode as
// it was.
bool Player::SetDisplay(int mode) {
  if (mode != 0 && mode != 2 && mode != 3) return false;
  displayMode_.store(mode, std::memory_order_relaxed);
  wake_.notify_all();
  return true;
}

// Each round applies at most one queued command, lets Advance do one piece of work and sleeps
// until the moment it names. Place, clock and decoder are touched on this thread alone once it
// runs; other threads reach it through queue_, stop_ and the atomics.
void Player::Run() {
  threadId_.store(std::this_thread::get_id());
  lastGrowth_ = Clock::now();
  std::unique_lock lock(mutex_);
  while (!stop_) {
    std::optional<Queued> queued;
    if (!queue_.empty()) {
      queued = queue_.front();
      queue_.pop_front();
    }
    // Apply and Advance call back into the host, which may call Command or Stop from there; both
    // take mutex_, so it must be free.
    lock.unlock();
    if (queued) Apply(*queued, Clock::now());
    const std::optional<Clock::time_point> next = Advance(Clock::now());
    stats_.threadNs.store(ThreadCpuNs(), std::memory_order_relaxed);
    lock.lock();
    // Something may have been queued while the lock was released, and no notification is left to
    // wake a sleep begun now.
    if (stop_ || !queue_.empty()) continue;
    const auto woken = [this] { return stop_ || !queue_.empty(); };
    if (!next) {
      wake_.wait(lock, woken);
    } else if (*next > Clock::now()) {
      wake_.wait_until(lock, *next, woken);
    }
  }
}

void Player::Apply(const Queued& queued, Clock::time_point now) {
  // A new command lifts a halt after an error and the stop at either end, so playing is tried
  // again.
  halted_ = false;
  atBoundary_ = false;
  if (queued.kind == Queued::kSeek) {
    const std::optional<size_t> last = LastIndex();
    if (!last || setup_.range.empty) return;
    const int64_t wanted = track_.OriginMs() + int64_t{queued.seconds} * 1000;
    size_t target = setup_.range.first;
    while (target < *last && track_.Video(target).timeMs < wanted) ++target;
    // Picks the first picture at or after the wanted time, or the last one there is. With an
    // origin of 10000 ms and 5 seconds asked, pictures at 14960 and 15000 give the second. A pause
    // stays in force: the picture is shown and the player rests on it.
    pendingShow_ = target;
    // Without this Advance would replace the target with the normal starting place.
    started_ = true;
    return;
  }
  const PlayCommand& command = queued.command;
  switch (command.kind) {
    case PlayCommand::kRun:
      motion_ = command.motion;
      paused_ = false;
      // The clock starts anew from the picture on show; otherwise the new speed would be applied
      // to the whole time since the old anchor.
      if (shown_) Reanchor(now);
      break;
    case PlayCommand::kPause:
      paused_ = true;
      break;
    case PlayCommand::kResume:
      paused_ = false;
      // The clock ran on during the pause, and without a new anchor the following pictures would
      // all count as late.
      if (shown_) Reanchor(now);
      break;
    case PlayCommand::kStepForward: {
      paused_ = true;
      if (!shown_) break;
      std::optional<size_t> last = LastIndex();
      // At the end of a track that may still grow, it is read once more before the end is
      // reported.
      if ((!last || *shown_ >= *last) && !setup_.range.last && Grow(now)) last = LastIndex();
      if (last && *shown_ < *last) {
        pendingShow_ = *shown_ + 1;
      } else {
        Report(Notice::kEndOfFile);
      }
      break;
    }
    case PlayCommand::kStepBackward:
      paused_ = true;
      if (!shown_) break;
      if (*shown_ > setup_.range.first) {
        pendingShow_ = *shown_ - 1;
      } else {
        Report(Notice::kStartOfFile);
      }
      break;
  }
}

// Does the next piece of work and tells Run when to call again: a time already reached means at
// once, nothing means wait for a command. The order of the checks matters: the start and a pending
// picture come before the pause test, so seeks and steps work while paused.
std::optional<Player::Clock::time_point> Player::Advance(Clock::time_point now) {
  if (!started_) {
    if (setup_.range.empty) {
      started_ = true;
      Report(Notice::kEndOfFile);
      return std::nullopt;
    }
    if (track_.VideoCount() == 0) {
      const bool more = MoreMayCome(now);
      if (!Grow(now) || track_.VideoCount() == 0) {
        if (more) return now + kGrowthPoll;
        started_ = true;
        return AtEnd(now);
      }
    }
    started_ = true;
    pendingShow_ = motion_.backward ? LastIndex().value_or(0) : setup_.range.first;
  }
  if (pendingShow_) {
    const size_t video = *pendingShow_;
    pendingShow_.reset();
    Show(video, motion_.backward);
    // Anchored at a fresh time, because decoding and the callback took a while and would otherwise
    // count as lag.
    if (!halted_) Reanchor(Clock::now());
    return Clock::now();
  }
  if (paused_ || halted_ || atBoundary_ || !shown_) return std::nullopt;

  const int64_t head = clock_.PlayheadAt(now);
  if (!motion_.backward) {
    // Sound goes before the picture, and its next due time shortens the wait below, so sound
    // between two pictures is on time.
    const std::optional<Clock::time_point> soundDue = DeliverSound(now);
    const std::optional<size_t> last = LastIndex();
    if (!last || *shown_ >= *last) return AtEnd(now);
    const size_t candidate = NextForward(*shown_);
    const Clock::time_point due = clock_.DueOf(track_.Video(candidate).timeMs);
    if (now < due) return soundDue ? std::min(due, *soundDue) : due;
    size_t target = candidate;
    // Moves on to the latest picture the play head has reached: with pictures at 1000, 1040 and
    // 1080 and the head at 1050, that is 1040.
    if (LeavesLateOut(track_.Video(candidate).timeMs, head)) {
      while (target < *last && track_.Video(target + 1).timeMs <= head) ++target;
    }
    if (motion_.Speed() > 1 && !decoder_.StandsAlone()) {
      const std::optional<size_t> key = decoder_.KeyFrameAtOrBefore(target);
      // With 100 on show and a target of 160, a key frame at 150 is shown instead, 10 being more
      // than 8; one at 155 leaves 160. The key must lie after the picture on show, or play would
      // jump back.
      if (key && *key > *shown_ && target - *key > kMostCatchUp) target = *key;
    }
    Show(target, false);
    return Clock::now();
  }
  if (*shown_ <= setup_.range.first) return AtStart();
  const size_t candidate = NextBackward(*shown_);
  const Clock::time_point due = clock_.DueOf(track_.Video(candidate).timeMs);
  if (now < due) return due;
  size_t target = candidate;
  // The mirror of the forward case: it goes down while the earlier picture's time is still at or
  // after the play head.
  if (LeavesLateOut(track_.Video(candidate).timeMs, head)) {
    while (target > setup_.range.first && track_.Video(target - 1).timeMs >= head) --target;
  }
  Show(target, true);
  return Clock::now();
}

// Tries to read on before giving up. New frames resume play at once, a writer still at work means
// another look after kGrowthPoll, and otherwise one closing notice is sent.
std::optional<Player::Clock::time_point> Player::AtEnd(Clock::time_point now) {
  if (!setup_.range.last && (setup_.growth || setup_.following)) {
    // Asked before reading: what was written before the writer said it had
    // finished is read now.
    const bool more = MoreMayCome(now);
    if (Grow(now)) {
      // The play head ran past the end during the wait; anchoring again keeps the new frames from
      // counting as late.
      if (shown_) Reanchor(now);
      return now;
    }
    if (more) return now + kGrowthPoll;
  }
  // Keeps Advance from sending the same notice again until a command comes.
  atBoundary_ = true;
  // A fixed last frame that was reached is an ordinary end, whatever state the track's tail is in.
  if (setup_.range.last || track_.end() == RecordingTrack::End::kOpen) {
    if (setup_.truncated && !setup_.range.last) {
      Report(Notice::kFaulty, "the file ends before its last stamp");
    } else {
      Report(Notice::kEndOfFile);
    }
  } else if (track_.end() == RecordingTrack::End::kDamaged) {
    Report(Notice::kFaulty, "a record is damaged");
  } else {
    Report(Notice::kError, "the file could not be read");
  }
  return std::nullopt;
}

std::optional<Player::Clock::time_point> Player::AtStart() {
  atBoundary_ = true;
  Report(Notice::kStartOfFile);
  return std::nullopt;
}

std::optional<size_t> Player::LastIndex() const {
  if (setup_.range.last) return setup_.range.last;
  if (track_.VideoCount() == 0) return std::nullopt;
  return track_.VideoCount() - 1;
}

// At normal speed a picture due at 3900 with the head at 5000 is 1100 ms late and left out; at 900
// ms late it would still be shown.
bool Player::LeavesLateOut(int64_t dueMs, int64_t head) const {
  if (motion_.Speed() > 1) return true;
  const int64_t lateMs = motion_.backward ? dueMs - head : head - dueMs;
  return lateMs > kMostLagAtNormalSpeedMs;
}

// The caller makes sure a later picture exists. At 8 times the gap is at least 8 * 40 = 320 ms, so
// with pictures 40 ms apart frame 10 is followed by 18.
size_t Player::NextForward(size_t from) const {
  const size_t last = *LastIndex();
  size_t next = from + 1;
  if (motion_.Speed() > 1) {
    const int64_t until = track_.Video(from).timeMs + motion_.Speed() * kFewestMsBetweenPictures;
    while (next < last && track_.Video(next).timeMs < until) ++next;
  }
  return next;
}

// from must be above the range's first frame, or the unsigned subtraction would wrap.
size_t Player::NextBackward(size_t from) const {
  const size_t first = setup_.range.first;
  size_t next = from - 1;
  if (motion_.Speed() > 1) {
    const int64_t until = track_.Video(from).timeMs - motion_.Speed() * kFewestMsBetweenPictures;
    while (next > first && track_.Video(next).timeMs > until) --next;
  }
  return next;
}

// Needs shown_ to be set. Sound picks up with the frame stored right after the picture on show, so
// a jump neither repeats nor drags along sound from the old place.
void Player::Reanchor(Clock::time_point now) {
  clock_.Anchor(now, track_.Video(*shown_).timeMs, motion_);
  soundCursor_ = track_.FrameOfVideo(*shown_) + 1;
}

bool Player::MoreMayCome(Clock::time_point now) {
  if (track_.end() != RecordingTrack::End::kOpen) return false;
  // A finished writer may still have left parts that were not added yet, so both must be
  // exhausted.
  if (setup_.growth) return !setup_.growth->Finished() || !setup_.growth->PartsAfter(track_.PartCount()).empty();
  // No end is signalled for a followed file; it counts as ended once followIdleMs pass without
  // growth.
  if (setup_.following) return now - lastGrowth_ < std::chrono::milliseconds(setup_.followIdleMs);
  return false;
}

bool Player::Grow(Clock::time_point now) {
  if (setup_.growth) {
    for (std::string& path : setup_.growth->PartsAfter(track_.PartCount())) {
      std::unique_ptr<FileSource> source = FileSource::Open(path);
      // The path is moved away only after Open has used it.
      track_.AddPart(std::move(path), std::move(source));
    }
  } else if (!setup_.following) {
    return false;
  }
  const bool grew = track_.Refresh();
  if (grew) lastGrowth_ = now;
  return grew;
}

// The place moves before decoding, so a picture that fails is passed over instead of tried
// forever, and a notice names the right part and time. Read errors and a missing decoder set
// halted_, which stops play until the next command.
void Player::Show(size_t video, bool backward) {
  shown_ = video;
  atBoundary_ = false;
  if (displayMode_.load(std::memory_order_relaxed) == 0) {
    // Hidden: the place and the time move on, nothing is decoded.
    decoder_.Forget();
    DeliverFrame(video, nullptr, 0, 0);
    return;
  }
  // A download reaches this with its first visible picture, when the codec is finally known.
  if (!decoder_.IsOpen() && !decoder_.Open(track_.Video(video).entry.codec)) {
    halted_ = true;
    Report(Notice::kFaulty, "its pictures have no decoder here");
    return;
  }
  switch (decoder_.Decode(video, backward)) {
    case PictureDecoder::Outcome::kCorrupt:
      halted_ = true;
      Report(Notice::kFaulty, "a record does not match its checksum");
      return;
    case PictureDecoder::Outcome::kReadError:
      halted_ = true;
      Report(Notice::kError, "a record could not be read");
      return;
    case PictureDecoder::Outcome::kNoPicture:
      return;  // a picture that does not decode is left out
    case PictureDecoder::Outcome::kPicture:
      break;
  }
  const AVFrame& picture = *decoder_.picture();
  {
    CpuSpan span(stats_.convertNs);
    if (!converter_.Convert(picture, pixelFormat_)) return;
    const int flip = flipMode_.load(std::memory_order_relaxed);
    // The flip works in place on the converted copy, leaving alone the decoder's own picture,
    // which may be needed for later frames or be a kept one.
    FlipPicture(converter_.editablePicture(), pixelFormat_, picture.width, picture.height,
                {(flip & DVR_FLIP_VERTICAL) != 0, (flip & DVR_FLIP_HORIZONTAL) != 0});
  }
  DeliverFrame(video, converter_.picture().data(), picture.width, picture.height);
}

// The record is on this stack and the pixels belong to converter_, so the callback must copy what
// it wants to keep. Hidden frames come with null pixels and zero size.
void Player::DeliverFrame(size_t video, const uint8_t* pixels, int width, int height) {
  const DvrPlaybackCallbacks callbacks = callbacks_.Get();
  if (callbacks.getRawImage == nullptr) return;
  const TrackFrame& shown = track_.Video(video);
  RewindorEngineFrame frame{};
  frame.pixels = pixels;
  frame.width = width;
  frame.height = height;
  frame.downloadFileNumber = static_cast<uint8_t>(std::min<int>(shown.part, UINT8_MAX));
  frame.progress = Progress(video);
  frame.timeStampValid = 1;
  frame.timeStamp = SystemTimeOfMs(shown.timeMs);
  frame.extra[0] = static_cast<int32_t>(std::min<size_t>(video, INT32_MAX));
  // Masked to 31 bits so the field stays non-negative; larger stamps wrap.
  frame.extra[1] = static_cast<int32_t>(shown.entry.stampMs & 0x7FFFFFFF);
  frame.extra[2] = static_cast<int32_t>(shown.entry.payloadLength);
  // Signed speed: 4 forward, -4 backward, 0 when paused.
  frame.extra[3] = paused_ ? 0 : (motion_.backward ? -motion_.Speed() : motion_.Speed());
  // 93784 seconds after the origin become 1 day, 2 hours, 3 minutes and 4 seconds.
  const int64_t seconds = std::max<int64_t>(0, (shown.timeMs - track_.OriginMs()) / 1000);
  frame.positionDays = static_cast<uint16_t>(std::min<int64_t>(seconds / 86400, UINT16_MAX));
  frame.positionHours = static_cast<uint16_t>(seconds / 3600 % 24);
  frame.positionMinutes = static_cast<uint16_t>(seconds / 60 % 60);
  frame.positionSeconds = static_cast<uint16_t>(seconds % 60);
  CopyToField(frame.fileName, track_.PartPath(shown.part));
  {
    CpuSpan span(stats_.callbackNs);
    callbacks.getRawImage(static_cast<unsigned char>(index_), RecordAddress(&frame), 0);
  }
  PlayerStats::Add(stats_.framesDelivered);
  if (pixels != nullptr) PlayerStats::Add(stats_.picturesDelivered);
}

bool Player::SoundOn() const {
  return displayMode_.load(std::memory_order_relaxed) == 3 && !paused_ && !halted_ && !motion_.backward &&
         motion_.level == 0;
}

// Hands out the sound due up to now and gives the time of the next piece. soundCursor_ stays on a
// piece not yet due, so the next call begins with it.
std::optional<Player::Clock::time_point> Player::DeliverSound(Clock::time_point now) {
  if (!SoundOn() || !shown_) return std::nullopt;
  const int64_t head = clock_.PlayheadAt(now);
  const std::vector<TrackFrame>& frames = track_.frames();
  // With a fixed end, sound stored after the last picture is not played.
  const size_t limit = setup_.range.last ? track_.FrameOfVideo(*setup_.range.last) + 1 : frames.size();
  for (; soundCursor_ < limit; ++soundCursor_) {
    const TrackFrame& sound = frames[soundCursor_];
    if (sound.entry.kind != DVR_MEDIA_KIND_AUDIO) continue;
    if (sound.timeMs > head) return clock_.DueOf(sound.timeMs);
    // Sound that cannot be read is skipped without a notice, while a picture that cannot be read
    // halts play.
    if (ReadPayload(track_.PartSource(sound.part), sound.entry, soundPayload_) != PayloadRead::kOk) continue;
    const std::optional<DvrLiveAudioPacket> packet = PcmPacket(mulaw_.Decode(soundPayload_));
    const DvrPlaybackCallbacks callbacks = callbacks_.Get();
    if (!packet || callbacks.getRawAudio == nullptr) continue;
    callbacks.getRawAudio(static_cast<unsigned char>(index_), RecordAddress(&*packet), packet->length);
    PlayerStats::Add(stats_.soundsDelivered);
  }
  return std::nullopt;
}

// Percent of the time between the range's first and last picture: from 1000 to 11000 ms, a picture
// at 3500 gives 25.
uint8_t Player::Progress(size_t video) const {
  const std::optional<size_t> last = LastIndex();
  const int64_t first = track_.Video(setup_.range.first).timeMs;
  int64_t end = last ? track_.Video(*last).timeMs : first;
  if (setup_.growth && !setup_.range.last) {
    // While a download grows, its announced end is used, or the newest frame would read as 100
    // each time.
    if (std::optional<int64_t> total = setup_.growth->EndMs()) end = std::max(end, *total);
  }
  // A single picture or equal times count as complete, which also avoids dividing by zero.
  if (end <= first) return 100;
  const int64_t done = std::clamp<int64_t>(track_.Video(video).timeMs - first, 0, end - first);
  return static_cast<uint8_t>(done * 100 / (end - first));
}

// Builds the notice from the picture on show; before the first one it names part 0 and gives no
// time. The text lives only until the callback returns.
void Player::Report(Notice notice, const char* reason) {
  const DvrPlaybackCallbacks callbacks = callbacks_.Get();
  if (callbacks.getCallError == nullptr) return;
  const size_t part = shown_ ? track_.Video(*shown_).part : 0;
  StatusLines text;
  if (notice == Notice::kError || notice == Notice::kFaulty) text.Add("Status", "error");
  text.Add("File.Path", track_.PartCount() > 0 ? track_.PartPath(part) : std::string());
  if (shown_) text.AddTime("Time", SystemTimeOfMs(track_.Video(*shown_).timeMs));
  if (reason != nullptr) text.Add("Reason", reason);
  callbacks.getCallError(index_, static_cast<long>(notice), RecordAddress(text.text().c_str()), 0);
  PlayerStats::Add(stats_.noticesDelivered);
}

}  // namespace dvrengine
