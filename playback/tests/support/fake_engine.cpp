// The fake stream engine of the playback tests.
#include "playback/tests/support/fake_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <utility>

namespace rewindor::testing {

namespace {

// Plays the stream engine behind a table of function pointers: the constructor fills the table
// with static functions, and the engine operations find their FakeEngine through Owner and record
// the call as text built by Call. Opening a file or starting a download can also start a thread
// that repeats the test's stream body, which can reach the library through Frame and Status;
// closing or stopping joins that thread before returning. One non-recursive mutex covers the
// records, callbacks, streams and open indexes, so it is never held while a thread is joined or
// awaited or the library is called back.
template <class... Values>
std::string Call(const char* name, Values... values) {
  std::ostringstream text;
  text << name << "(";
  // Empty before the first value and a comma afterwards; the fold runs left to right, so
  // Call("adjust", 2, 1, 50, 0, 0) gives "adjust(2, 1, 50, 0, 0)".
  const char* separator = "";
  ((text << separator << values, separator = ", "), ...);
  text << ")";
  return text.str();
}

}  // namespace

FakeEngine::FakeEngine() {
  // The slot pointer carries no length, so each count passed below must match its array in the
  // table.
  auto reserved = [](DvrEngineReservedSlot* slots, size_t count) {
    for (size_t k = 0; k < count; ++k) slots[k] = &FakeEngine::Reserved;
  };
  reserved(vtbl_.reserved0, 7);
  vtbl_.reserved10 = &FakeEngine::Reserved;
  reserved(vtbl_.reserved12, 2);
  reserved(vtbl_.reserved15, 6);
  vtbl_.reserved26 = &FakeEngine::Reserved;
  vtbl_.registerCallbacks = &FakeEngine::RegisterCallbacks;
  vtbl_.openFile = &FakeEngine::OpenFile;
  vtbl_.closeFile = &FakeEngine::CloseFile;
  vtbl_.playControl = &FakeEngine::PlayControl;
  vtbl_.switchDisplay = &FakeEngine::SwitchDisplay;
  vtbl_.startDownload = &FakeEngine::StartDownload;
  vtbl_.downloadPlayControl = &FakeEngine::DownloadPlayControl;
  vtbl_.stopDownload = &FakeEngine::StopDownload;
  vtbl_.adjust = &FakeEngine::Adjust;
  vtbl_.downloadAdjust = &FakeEngine::DownloadAdjust;
  vtbl_.downloadSwitchDisplay = &FakeEngine::DownloadSwitchDisplay;
  object_.engine.vtbl = &vtbl_;
  object_.owner = this;
}

// The indexes are copied first because StopStream locks the mutex and erases from streams_. Every
// thread has to be joined here: destroying a joinable std::thread ends the process.
FakeEngine::~FakeEngine() {
  std::vector<int> running;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [index, stream] : streams_) running.push_back(index);
  }
  for (int index : running) StopStream(index);
}

// The cast back from the engine pointer works because engine is the first member of Object; owner
// must stay behind it.
FakeEngine& FakeEngine::Owner(DvrPlaybackEngine* self) { return *reinterpret_cast<Object*>(self)->owner; }

// The call leaves no text in the command list, only a flag, which the fixture's TearDown turns
// into a test failure.
int FakeEngine::Reserved(void* self) {
  Owner(static_cast<DvrPlaybackEngine*>(self)).calledReserved_ = true;
  return 0;
}

std::vector<std::string> FakeEngine::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

std::vector<std::string> FakeEngine::TakeCommands() {
  std::lock_guard lock(mutex_);
  return std::exchange(commands_, {});
}

std::vector<RewindorOpenRequest> FakeEngine::OpenRequests() const {
  std::lock_guard lock(mutex_);
  return openRequests_;
}

std::vector<std::string> FakeEngine::OpenedPaths() const {
  std::vector<std::string> paths;
  for (const RewindorOpenRequest& request : OpenRequests()) paths.emplace_back(request.filePath);
  return paths;
}

bool FakeEngine::Registered() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

DvrPlaybackCallbacks FakeEngine::RegisteredCallbacks() const {
  std::lock_guard lock(mutex_);
  return callbacks_;
}

void FakeEngine::RefuseOpen(const std::string& path) {
  std::lock_guard lock(mutex_);
  refusedPaths_.push_back(path);
}

// The pointer is copied under the lock and called without it, because the library may call an
// engine operation from inside its callback, and Record would then lock the same mutex again.
// Answers -1 while no table is registered.
int FakeEngine::Frame(int index, const RewindorEngineFrame& frame) const {
  DvrPlaybackDataCallback callback;
  {
    std::lock_guard lock(mutex_);
    callback = callbacks_.getRawImage;
  }
  return callback ? callback(static_cast<unsigned char>(index), reinterpret_cast<long>(&frame), 0) : -1;
}

int FakeEngine::Status(long index, long type, const char* text) const {
  DvrPlaybackErrorCallback callback;
  {
    std::lock_guard lock(mutex_);
    callback = callbacks_.getCallError;
  }
  return callback ? callback(index, type, reinterpret_cast<long>(text), 0) : -1;
}

std::set<int> FakeEngine::OpenIndexes() const {
  std::lock_guard lock(mutex_);
  return open_;
}

int FakeEngine::RunningStreams() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(streams_.size());
}

void FakeEngine::Record(std::string command) {
  std::lock_guard lock(mutex_);
  commands_.push_back(std::move(command));
}

void FakeEngine::StartStream(int index, const std::string& path) {
  StopStream(index);  // a second open of a slot replaces its stream
  // Without a stream body no thread starts, so opens are still recorded and answered but
  // RunningStreams stays 0.
  if (!streamBody_) return;
  auto stream = std::make_unique<Stream>();
  Stream* raw = stream.get();
  // The thread outlives this call, so index and path are captured by value. raw stays valid for
  // the thread because StopStream destroys the Stream only after the join.
  raw->thread = std::thread([this, raw, index, path] {
    for (int tick = 0; !raw->stop.load(); ++tick) {
      streamBody_(*this, index, path, tick);
      raw->calledBack.store(true);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  {
    std::lock_guard lock(mutex_);
    streams_[index] = std::move(stream);
  }
  // The wait runs without the mutex, since the first call goes through Frame or Status, which need
  // it. When the limit passes, the open still succeeds.
  if (!firstCallBeforeOpen_) return;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!raw->calledBack.load() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Does nothing for an index without a thread, so closing is harmless when no stream body was set.
// Must not be reached from the stream's own thread, which cannot join itself.
void FakeEngine::StopStream(int index) {
  std::unique_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex_);
    auto found = streams_.find(index);
    if (found == streams_.end()) return;
    // Taking the stream out of the map lets the join happen after the lock is released; a callback
    // waiting for the mutex in Frame would otherwise never finish.
    stream = std::move(found->second);
    streams_.erase(found);
  }
  // The promise of close: when this returns, the stream's last callback has.
  stream->stop = true;
  stream->thread.join();
}

int FakeEngine::RegisterCallbacks(DvrPlaybackEngine* self, const DvrPlaybackCallbacks* callbacks) {
  FakeEngine& engine = Owner(self);
  // Record locks the mutex itself, so it has to come before the lock below.
  engine.Record("registerCallbacks()");
  std::lock_guard lock(engine.mutex_);
  // Any answer but 1 leaves the table uncopied, as a refused registration would, and Frame and
  // Status keep answering -1.
  if (engine.registerAnswer_ == 1 && callbacks) {
    engine.callbacks_ = *callbacks;
    engine.registered_ = true;
  }
  return engine.registerAnswer_;
}

int FakeEngine::OpenFile(DvrPlaybackEngine* self, int* slotIndex, const void* request, int zero1, int zero2) {
  FakeEngine& engine = Owner(self);
  RewindorOpenRequest copy{};
  std::memcpy(&copy, request, sizeof copy);
  const std::string path(copy.filePath);
  // Recorded before the refusal is decided, so a refused open shows up in the commands and in
  // openRequests_ too, but not in open_.
  engine.Record(Call("openFile", *slotIndex, path, zero1, zero2));
  bool refused;
  {
    std::lock_guard lock(engine.mutex_);
    engine.openRequests_.push_back(copy);
    refused = std::find(engine.refusedPaths_.begin(), engine.refusedPaths_.end(), path) != engine.refusedPaths_.end();
    if (engine.open_.count(*slotIndex)) engine.openedTwice_ = true;
    if (!refused) engine.open_.insert(*slotIndex);
  }
  if (refused) return 0;
  // Called after the locked block, because StartStream takes the mutex itself and may wait for a
  // callback.
  engine.StartStream(*slotIndex, path);
  return 1;
}

int FakeEngine::CloseFile(DvrPlaybackEngine* self, int slotIndex) {
  FakeEngine& engine = Owner(self);
  engine.Record(Call("closeFile", slotIndex));
  // Joined before the index leaves open_, so OpenIndexes lists the slot until its last callback is
  // over.
  engine.StopStream(slotIndex);
  std::lock_guard lock(engine.mutex_);
  engine.open_.erase(slotIndex);
  return 1;
}

int FakeEngine::PlayControl(DvrPlaybackEngine* self, int slotIndex, int mode, int direction, int level) {
  FakeEngine& engine = Owner(self);
  engine.Record(Call("playControl", slotIndex, mode, direction, level));
  // After RefuseControlFromLevel(4), level 3 answers 1 and level 4 answers 0, while level 255 is
  // accepted whatever the limit.
  return engine.ControlAnswer(level);
}

int FakeEngine::SwitchDisplay(DvrPlaybackEngine* self, int slotIndex, int displayMode) {
  Owner(self).Record(Call("switchDisplay", slotIndex, displayMode));
  return 1;
}

int FakeEngine::StartDownload(DvrPlaybackEngine* self, const void* request, int size, int zero1, int zero2) {
  FakeEngine& engine = Owner(self);
  const auto* download = static_cast<const RewindorDownloadRequest*>(request);
  engine.Record(Call("startDownload", download->targetPath, size, zero1, zero2));
  // A refused start returns before StopStream, so a download already running carries on.
  if (engine.downloadStartAnswer_ != 1) return engine.downloadStartAnswer_;
  // One download at a time: a new one replaces the one running.
  engine.StopStream(REWINDOR_DOWNLOAD_INDEX);
  engine.StartStream(REWINDOR_DOWNLOAD_INDEX, download->targetPath);
  std::lock_guard lock(engine.mutex_);
  engine.open_.insert(REWINDOR_DOWNLOAD_INDEX);
  return 1;
}

int FakeEngine::DownloadPlayControl(DvrPlaybackEngine* self, int mode, int direction, int level, int zero) {
  FakeEngine& engine = Owner(self);
  engine.Record(Call("downloadPlayControl", mode, direction, level, zero));
  return engine.ControlAnswer(level);
}

int FakeEngine::StopDownload(DvrPlaybackEngine* self) {
  FakeEngine& engine = Owner(self);
  engine.Record("stopDownload()");
  engine.StopStream(REWINDOR_DOWNLOAD_INDEX);
  std::lock_guard lock(engine.mutex_);
  engine.open_.erase(REWINDOR_DOWNLOAD_INDEX);
  return 1;
}

int FakeEngine::Adjust(DvrPlaybackEngine* self, int slotIndex, int selector, int value, int zero1, int zero2) {
  FakeEngine& engine = Owner(self);
  engine.Record(Call("adjust", slotIndex, selector, value, zero1, zero2));
  return engine.adjustAnswer_;
}

int FakeEngine::DownloadAdjust(DvrPlaybackEngine* self, int zero1, int zero2, int zero3, int zero4) {
  Owner(self).Record(Call("downloadAdjust", zero1, zero2, zero3, zero4));
  return 1;
}

int FakeEngine::DownloadSwitchDisplay(DvrPlaybackEngine* self, int displayMode, int zero1, int zero2, int zero3) {
  Owner(self).Record(Call("downloadSwitchDisplay", displayMode, zero1, zero2, zero3));
  return 1;
}

}  // namespace rewindor::testing
