// The recorder's session slots and settings.
#include "recorder/src/state/recorder.h"

#include <cstring>
#include <filesystem>

#include "recorder/src/files/recording_paths.h"
#include "dvr/onwatch.h"
#include "recorder/src/media/device_time_text.h"
#include "recorder/src/media/frame_record.h"

namespace capturo {
namespace {

// Keeps one slot per session and turns calls with a session number into starting, feeding,
// querying and stopping that slot's recording. Initial names a slot and sets its mode, which
// StartSlot requires before it builds a plan from the slot and the shared settings and creates the
// recording. HandOver then checks each record's header and queues the record there. Callers copy
// the slot's shared pointer under its lock and do the longer work after releasing it, so a
// concurrent stop or restart cannot destroy the recording under them.
constexpr int kLargestSplitValue = 1000000;

// A mode other than 0 or 1, negative ones included, means the session is not recorded, and
// StartSlot then refuses manual starts too.
RecordingMode ModeFor(int mode) {
  if (mode == 1) return RecordingMode::kFromLogin;
  if (mode == 0) return RecordingMode::kManual;
  return RecordingMode::kNever;
}

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

std::string SessionText(int session) { return "session " + std::to_string(session); }

// The device time the engine wrote beside the recording data.
int64_t DeviceTimeOf(const void* bitsRecord) {
  if (bitsRecord == nullptr) return Arrival::kNoDeviceTime;
  const auto* bits = static_cast<const DvrLiveBits*>(bitsRecord);
  // The length is bounded by the field's size, so text that fills infoText without a closing NUL
  // is not read past its end.
  const std::string_view text(bits->infoText, strnlen(bits->infoText, sizeof bits->infoText));
  return ParseDeviceTime(text).value_or(Arrival::kNoDeviceTime);
}

}  // namespace

Recorder::Recorder(FileSystem& fileSystem, Clock& clock) : fileSystem_(fileSystem), clock_(clock) {}

Recorder::~Recorder() {
  // The database module may be gone by now (the process is ending): nothing
  // more is logged while the writers finish.
  log_.Attach(nullptr);
  Close();
}

// Sessions count from 1: session 1 is slots_[0], and 0 or anything above CAPTURO_SESSION_COUNT
// gives null, which the callers answer with 0.
Recorder::Slot* Recorder::SlotFor(int session) {
  if (session < 1 || session > CAPTURO_SESSION_COUNT) return nullptr;
  return &slots_[static_cast<size_t>(session - 1)];
}

// The stop is requested under the slot's lock but joined after it is released; otherwise a
// HandOver or Status on this session would block until the writer had finished its files. The slot
// keeps its pointer, so the ended recording's status can still be read.
bool Recorder::StopSlot(Slot& slot) {
  std::shared_ptr<SessionRecording> recording;
  bool wasRecording = false;
  {
    std::lock_guard lock(slot.mutex);
    recording = slot.recording;
    if (recording) wasRecording = recording->RequestStop();
  }
  if (recording) recording->Join();
  return wasRecording;
}

// Logging in again on a used session first ends its old recording, then replaces everything the
// slot held, the title included. The result is 1 for a valid session even when the automatic start
// fails; the reason is then found in the slot's idle state.
int Recorder::Initial(int session, const char* deviceAddress, const char* recordingName, int mode) {
  Slot* slot = SlotFor(session);
  if (!slot) return 0;
  StopSlot(*slot);
  const RecordingMode recordingMode = ModeFor(mode);
  {
    std::lock_guard lock(slot->mutex);
    slot->named = true;
    slot->deviceAddress = Text(deviceAddress);
    slot->recordingName = Text(recordingName);
    slot->title.clear();
    slot->mode = recordingMode;
    slot->recording.reset();
    slot->idleState = CAPTURO_STATE_IDLE;
    slot->idleReason = CAPTURO_REASON_NONE;
    slot->idleMessage = SessionText(session) + ": logged in at " + slot->deviceAddress;
  }
  // StartSlot locks the slot's mutex itself, and std::mutex is not recursive, so this call must
  // come after the block above has released it.
  if (recordingMode == RecordingMode::kFromLogin) StartSlot(session, *slot, LogKind::kLoginRecording);
  return 1;
}

int Recorder::Start(int session) {
  Slot* slot = SlotFor(session);
  return slot ? StartSlot(session, *slot, LogKind::kManualRecording) : 0;
}

// Returns 1 when the session is recording afterwards, also when it already was, so a repeated
// start neither cuts nor restarts the running recording. firstPartKind only tells the log how the
// recording began.
int Recorder::StartSlot(int session, Slot& slot, LogKind firstPartKind) {
  {
    std::lock_guard lock(slot.mutex);
    if (!slot.named || slot.mode == RecordingMode::kNever) return 0;
    if (slot.recording && slot.recording->state() == CAPTURO_STATE_RECORDING) return 1;
  }
  // A recording that ended by itself may still be cutting its files back.
  StopSlot(slot);

  // The lock was free while StopSlot joined the writer, so another thread may have closed, renamed
  // or started the slot meanwhile. The checks are repeated for that reason, and from here the lock
  // is held until the new recording is in place.
  std::lock_guard lock(slot.mutex);
  if (!slot.named || slot.mode == RecordingMode::kNever) return 0;
  if (slot.recording && slot.recording->state() == CAPTURO_STATE_RECORDING) return 1;
  slot.recording.reset();
  RecordingPlan plan;
  {
    std::lock_guard settings(settingsMutex_);
    // The settings are copied into the plan, so a later SetRecordFolder or SetSplitRule applies to
    // the next recording and not to this one.
    plan.deviceFolder = folder_.empty() ? std::string() : DeviceFolderPath(folder_, slot.deviceAddress);
    plan.splitBytes = splitBytes_;
    plan.splitMs = splitMs_;
  }
  if (plan.deviceFolder.empty()) {
    slot.idleState = CAPTURO_STATE_IDLE;
    slot.idleReason = CAPTURO_REASON_NO_FOLDER;
    slot.idleMessage = SessionText(session) + ": not recorded: no recording folder is set";
    return 0;
  }
  // MakeFolders returns 0 or an errno value. A failure is kept in the idle fields, which Status
  // and HandOver report while the slot has no recording.
  if (const int error = fileSystem_.MakeFolders(plan.deviceFolder)) {
    slot.idleState = CAPTURO_STATE_STOPPED;
    slot.idleReason = CAPTURO_REASON_NOT_WRITABLE;
    slot.idleMessage = SessionText(session) + ": not recorded: " + plan.deviceFolder + ": " + std::strerror(error);
    return 0;
  }
  plan.session = session;
  plan.deviceAddress = slot.deviceAddress;
  // The first name that is not empty wins: the title, then the name given at login, then for
  // session 3 "Live3".
  plan.name = !slot.title.empty()           ? slot.title
              : !slot.recordingName.empty() ? slot.recordingName
                                            : "Live" + std::to_string(session);
  plan.firstPartKind = firstPartKind;
  slot.recording = std::make_shared<SessionRecording>(std::move(plan), fileSystem_, log_, clock_);
  return 1;
}

// Gives 1 only if this call ended a running recording; a second Stop gives 0.
int Recorder::Stop(int session) {
  Slot* slot = SlotFor(session);
  return slot && StopSlot(*slot) ? 1 : 0;
}

// Returns 1 only when the record was queued. The state and reason are reported either way, so the
// host can learn from a refused record why nothing is being recorded.
int Recorder::HandOver(int session, const void* recordingData, const void* bitsRecord, unsigned char* recordingState) {
  Slot* slot = SlotFor(session);
  if (!slot) return 0;
  std::shared_ptr<SessionRecording> recording;
  int state = CAPTURO_STATE_IDLE;
  int reason = CAPTURO_REASON_NONE;
  {
    std::lock_guard lock(slot->mutex);
    recording = slot->recording;
    state = slot->idleState;
    reason = slot->idleReason;
  }
  bool queued = false;
  if (recording) {
    if (const std::optional<DvrMediaFrameHeader> header = ReadFrameHeader(recordingData)) {
      // The length comes from the record's own header, as the caller passes only a pointer: the
      // memory must hold the header and the whole payload it announces.
      queued = recording->Offer({static_cast<const uint8_t*>(recordingData), RecordSize(*header)}, *header,
                                DeviceTimeOf(bitsRecord));
    } else if (recordingData != nullptr && recording->state() == CAPTURO_STATE_RECORDING) {
      // A null pointer is not counted as damage, nor is a bad header that arrives when the
      // recording is not running.
      recording->status().framesDamaged.fetch_add(1);
    }
    // Read after Offer, so the bytes given back reflect any change that handing over this record
    // caused.
    state = recording->state();
    reason = recording->reason();
  }
  // A caller that passes an array must provide two bytes: the state, then the reason.
  if (recordingState) {
    recordingState[0] = static_cast<unsigned char>(state);
    recordingState[1] = static_cast<unsigned char>(reason);
  }
  return queued ? 1 : 0;
}

int Recorder::IsRecording(int session) {
  Slot* slot = SlotFor(session);
  if (!slot) return 0;
  std::lock_guard lock(slot->mutex);
  return slot->recording && slot->recording->state() == CAPTURO_STATE_RECORDING ? 1 : 0;
}

int Recorder::UpdateTitle(int session, const char* title) {
  Slot* slot = SlotFor(session);
  if (!slot) return 0;
  std::lock_guard lock(slot->mutex);
  // The name was copied into the plan at the start, so a title set during a recording names the
  // next one. A null title clears it, and the login name applies again.
  slot->title = Text(title);
  return 1;
}

int Recorder::FileName(int session, char* buffer) {
  Slot* slot = SlotFor(session);
  if (!slot || !buffer) return 0;
  std::shared_ptr<SessionRecording> recording;
  {
    std::lock_guard lock(slot->mutex);
    recording = slot->recording;
  }
  if (!recording || recording->state() != CAPTURO_STATE_RECORDING) return 0;
  const std::optional<std::string> path = recording->status().FileBeingWritten();
  if (!path) return 0;
  // The buffer must hold DVR_RECORDER_FILE_NAME_SIZE bytes, since no size is passed in.
  CopyField(buffer, DVR_RECORDER_FILE_NAME_SIZE, *path);
  return 1;
}

int Recorder::SetRecordFolder(const char* folder) {
  if (!folder || *folder == '\0') return 0;
  std::error_code error;
  // Made absolute now, so that a later change of the working directory does not move the
  // recordings.
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return 0;
  const std::string text = RecordFolderText(absolute.lexically_normal().string());
  // The folder must be short enough and must exist or be creatable before it replaces the old
  // setting; on failure the previous folder stays in force.
  if (text.size() > kMaxRecordFolderBytes || fileSystem_.MakeFolders(text) != 0) return 0;
  std::lock_guard lock(settingsMutex_);
  folder_ = text;
  return 1;
}

int Recorder::SetLogDatabase(HMODULE database) { return log_.Attach(database) ? 1 : 0; }

int Recorder::SetSplitRule(int minutes, int mebibytes) {
  // Zero is allowed and switches that rule off. The upper limit keeps the products below far
  // inside 64 bits: 1000000 minutes are 60000000000 ms, which 32 bits could not hold.
  if (minutes < 0 || mebibytes < 0 || minutes > kLargestSplitValue || mebibytes > kLargestSplitValue) return 0;
  std::lock_guard lock(settingsMutex_);
  splitMs_ = static_cast<uint64_t>(minutes) * 60 * 1000;
  splitBytes_ = static_cast<uint64_t>(mebibytes) << 20;
  return 1;
}

int Recorder::Status(int session, CapturoStatus* status) {
  Slot* slot = SlotFor(session);
  if (!slot || !status) return 0;
  std::lock_guard lock(slot->mutex);
  // A recording that has ended still answers here with its final figures, until a new start,
  // Initial or Close drops it.
  if (slot->recording) {
    slot->recording->status().Fill(*status);
    return 1;
  }
  *status = CapturoStatus{};
  status->state = slot->idleState;
  status->reason = slot->idleReason;
  CopyField(status->message, sizeof status->message, slot->idleMessage);
  return 1;
}

// Puts slots and settings back to their initial values, so every session needs Initial and a
// folder again before it can record.
void Recorder::Close() {
  for (Slot& slot : slots_) {
    StopSlot(slot);
    std::lock_guard lock(slot.mutex);
    slot.named = false;
    slot.deviceAddress.clear();
    slot.recordingName.clear();
    slot.title.clear();
    slot.mode = RecordingMode::kManual;
    slot.recording.reset();
    slot.idleState = CAPTURO_STATE_IDLE;
    slot.idleReason = CAPTURO_REASON_NONE;
    slot.idleMessage.clear();
  }
  {
    std::lock_guard lock(settingsMutex_);
    folder_.clear();
    splitBytes_ = 0;
    splitMs_ = 0;
  }
  // Detached last, so that parts finished during the stops above can still be logged; the
  // destructor detaches beforehand instead.
  log_.Attach(nullptr);
}

Recorder& ProcessRecorder() {
  // A function-local static is built once, on the first call, even when several threads arrive
  // together, and is destroyed at process exit.
  static Recorder recorder(PosixFileSystem(), SystemClock());
  return recorder;
}

}  // namespace capturo
