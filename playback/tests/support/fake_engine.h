// A stream engine for the playback tests. It keeps the engine interface's
// promises: the callback table is copied at registration, and once a file
// close or the download stop returns, no callback for that slot runs.
//
// It records every operation the library calls as readable text
// ("playControl(3, 0, 0, 1)"), answers as the test tells it, keeps a copy of
// each open request, and can run one stream thread per open file (and one for
// the download) that calls the library back until the file is closed.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dvr/rewindor.h"
#include "dvr/stream_engine.h"

namespace rewindor::testing {

class FakeEngine {
 public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  // What the library receives as its engine.
  DvrPlaybackEngine* engine() { return &object_.engine; }

  // ---- What the library asked ----
  std::vector<std::string> Commands() const;
  // The commands so far, forgetting them.
  std::vector<std::string> TakeCommands();
  std::vector<RewindorOpenRequest> OpenRequests() const;
  std::vector<std::string> OpenedPaths() const;
  bool Registered() const;
  // The callback table the library registered.
  DvrPlaybackCallbacks RegisteredCallbacks() const;
  // True when the library called an operation it must never call.
  bool CalledReservedSlot() const { return calledReserved_.load(); }

  // ---- How it answers (set before the library calls) ----
  void SetRegisterAnswer(int answer) { registerAnswer_ = answer; }
  // Files whose open is refused (compared exactly).
  void RefuseOpen(const std::string& path);
  // Play control of any slot (and the download) answers this from `level` on.
  void RefuseControlFromLevel(int level) { refuseFromLevel_ = level; }
  void SetDownloadStartAnswer(int answer) { downloadStartAnswer_ = answer; }
  void SetAdjustAnswer(int answer) { adjustAnswer_ = answer; }

  // ---- Calling the library back on the caller's thread ----
  int Frame(int index, const RewindorEngineFrame& frame) const;
  int Status(long index, long type, const char* text) const;

  // ---- Stream threads ----
  // Called over and over on a slot's stream thread while its file is open
  // (index 17: while the download runs); tick counts the calls.
  using StreamBody = std::function<void(const FakeEngine& engine, int index, const std::string& path, int tick)>;
  void StreamWhileOpen(StreamBody body) { streamBody_ = std::move(body); }
  // A file's open (and the download's start) returns only after its stream
  // called the library back once, as an engine that shows the first picture
  // at once may. Waits five seconds at most.
  void FirstCallBeforeOpenReturns() { firstCallBeforeOpen_ = true; }
  // How many stream threads are running.
  int RunningStreams() const;

  // ---- What is open now ----
  // Play slots whose file is open, and 17 while the download runs.
  std::set<int> OpenIndexes() const;
  // True once a slot's file was opened while it was open already.
  bool OpenedTwice() const { return openedTwice_.load(); }

 private:
  struct Object {
    DvrPlaybackEngine engine;
    FakeEngine* owner;
  };
  struct Stream {
    std::atomic<bool> stop{false};
    std::atomic<bool> calledBack{false};  // its first call is done
    std::thread thread;
  };

  static FakeEngine& Owner(DvrPlaybackEngine* self);
  static int Reserved(void* self);
  static int RegisterCallbacks(DvrPlaybackEngine* self, const DvrPlaybackCallbacks* callbacks);
  static int OpenFile(DvrPlaybackEngine* self, int* slotIndex, const void* request, int zero1, int zero2);
  static int CloseFile(DvrPlaybackEngine* self, int slotIndex);
  static int PlayControl(DvrPlaybackEngine* self, int slotIndex, int mode, int direction, int level);
  static int SwitchDisplay(DvrPlaybackEngine* self, int slotIndex, int displayMode);
  static int StartDownload(DvrPlaybackEngine* self, const void* request, int size, int zero1, int zero2);
  static int DownloadPlayControl(DvrPlaybackEngine* self, int mode, int direction, int level, int zero);
  static int StopDownload(DvrPlaybackEngine* self);
  static int Adjust(DvrPlaybackEngine* self, int slotIndex, int selector, int value, int zero1, int zero2);
  static int DownloadAdjust(DvrPlaybackEngine* self, int zero1, int zero2, int zero3, int zero4);
  static int DownloadSwitchDisplay(DvrPlaybackEngine* self, int displayMode, int zero1, int zero2, int zero3);

  void Record(std::string command);
  int ControlAnswer(int level) const { return level != 255 && level >= refuseFromLevel_ ? 0 : 1; }
  void StartStream(int index, const std::string& path);
  void StopStream(int index);

  DvrPlaybackEngineVtbl vtbl_{};
  Object object_{};
  std::atomic<bool> calledReserved_{false};
  std::atomic<bool> openedTwice_{false};

  mutable std::mutex mutex_;  // guards everything below
  std::vector<std::string> commands_;
  std::vector<RewindorOpenRequest> openRequests_;
  std::vector<std::string> refusedPaths_;
  DvrPlaybackCallbacks callbacks_{};
  bool registered_ = false;
  std::map<int, std::unique_ptr<Stream>> streams_;
  std::set<int> open_;

  bool firstCallBeforeOpen_ = false;
  int registerAnswer_ = 1;
  int refuseFromLevel_ = 1000;
  int downloadStartAnswer_ = 1;
  int adjustAnswer_ = 1;
  StreamBody streamBody_;
};

}  // namespace rewindor::testing
