// The recorder of the module: 16 session slots, the settings the host makes
// (recording folder, split rule, log database) and the operations behind
// every export. The exports use one per process; tests make their own, with
// a file system and a clock of their choosing.
//
// Lock order: a slot's lock, then the settings lock. A recording's own locks
// are taken under neither except its status lock. No lock is held while a
// recording's writer is joined.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "dvr/capturo.h"
#include "recorder/src/files/file_system.h"
#include "recorder/src/log/recording_log.h"
#include "recorder/src/write/clock.h"
#include "recorder/src/write/session_recording.h"

namespace capturo {

// What RecInitial's mode makes of a session.
enum class RecordingMode { kManual = 0, kFromLogin = 1, kNever = 2 };

class Recorder {
 public:
  Recorder(FileSystem& fileSystem, Clock& clock);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The operations of the exports, with their results (dvr/capturo.h).
  int Initial(int session, const char* deviceAddress, const char* recordingName, int mode);
  int HandOver(int session, const void* recordingData, const void* bitsRecord, unsigned char* recordingState);
  int IsRecording(int session);
  int UpdateTitle(int session, const char* title);
  int FileName(int session, char* buffer);
  int SetRecordFolder(const char* folder);
  int SetLogDatabase(HMODULE database);
  int SetSplitRule(int minutes, int mebibytes);
  int Start(int session);
  int Stop(int session);
  int Status(int session, CapturoStatus* status);
  void Close();

 private:
  struct Slot {
    std::mutex mutex;
    // Protected by mutex.
    bool named = false;
    std::string deviceAddress;
    std::string recordingName;
    std::string title;
    RecordingMode mode = RecordingMode::kManual;
    std::shared_ptr<SessionRecording> recording;  // the present or last one
    // The status while there is no recording (a start that failed).
    int idleState = CAPTURO_STATE_IDLE;
    int idleReason = CAPTURO_REASON_NONE;
    std::string idleMessage;
  };

  Slot* SlotFor(int session);
  int StartSlot(int session, Slot& slot, LogKind firstPartKind);
  // Ends the slot's recording, if any, and waits for its writer. True when
  // it was recording.
  static bool StopSlot(Slot& slot);

  FileSystem& fileSystem_;
  Clock& clock_;
  RecordingLog log_;
  std::array<Slot, CAPTURO_SESSION_COUNT> slots_;

  std::mutex settingsMutex_;
  // Protected by settingsMutex_.
  std::string folder_;
  uint64_t splitBytes_ = 0;
  uint64_t splitMs_ = 0;
};

// The recorder the exports use: the real disk and clocks.
Recorder& ProcessRecorder();

}  // namespace capturo
