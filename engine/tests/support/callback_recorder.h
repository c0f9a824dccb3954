// What an engine called back, kept for tests: a callback table whose
// functions record each call (the live callbacks carry no user value, so one
// recorder serves the whole test program) and waits with a bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dvr/onwatch.h"
#include "dvr/recording_media.h"

namespace dvrengine::testing {

struct PictureCall {
  int session = 0;
  int width = 0;
  int height = 0;
  SYSTEMTIME time{};
  uint8_t timeValid = 0;
  int viewValue = 0;
  int dvrStatus = 0;
  uint8_t firstPixel[4] = {};
};

struct BitsCall {
  int session = 0;
  uint8_t dataKind = 0;
  uint8_t stateA = 0;
  uint8_t stateB = 0;
  std::string infoText;
  DvrMediaFrameHeader header{};
  bool crcMatches = false;
};

struct SoundCall {
  int session = 0;
  int length = 0;
  DvrWaveFormat format{};
};

struct ErrorCall {
  int session = 0;
  long code = 0;
  std::string text;
};

class CallbackRecorder {
 public:
  CallbackRecorder();   // becomes the recorder the table's functions write to
  ~CallbackRecorder();
  const DvrLiveCallbacks& table() const { return table_; }

  std::vector<PictureCall> Pictures() const;
  std::vector<BitsCall> Bits() const;
  std::vector<SoundCall> Sounds() const;
  std::vector<ErrorCall> Errors() const;
  size_t PictureCount(int session) const;
  // Waits until pred holds (checked at every call and at the start).
  bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit);
  // Calls made while a session's callback runs: tests of the lifetime
  // contract count callbacks that overlap a disconnect.
  int InCallback(int session) const;
  // Runs inside every picture callback, before it returns.
  void OnPicture(std::function<void(int session)> hook);

 private:
  static int GetBits(unsigned char session, long record, long);
  static int GetRawAudio(unsigned char session, long record, long);
  static int GetRawImage(unsigned char session, long record, long);
  static int GetCallError(long session, long code, long text, long);
  void Enter(int session);
  void Leave(int session);

  DvrLiveCallbacks table_{};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PictureCall> pictures_;
  std::vector<BitsCall> bits_;
  std::vector<SoundCall> sounds_;
  std::vector<ErrorCall> errors_;
  int inCallback_[17] = {};
  std::function<void(int)> onPicture_;
};

}  // namespace dvrengine::testing
