// Login: a new session, or a lost session logged in again (by the reconnect
// worker or a Login without parameters). Both build a connect block, share the
// connect-and-stream step, and then end their own way. The thread that logs a
// session in holds its session lock throughout (it has the guard), so no other
// login, visit or logout of that session overlaps it.
#include <cstring>
#include <new>

#include "common/text_scan.h"
#include "dvr/platform.h"
#include "live/src/session/device_queries.h"
#include "live/src/session/session_ops.h"
#include "live/src/state/device_types.h"
#include "live/src/state/library_state.h"
#include "live/src/state/notifier.h"

namespace onwatch {

namespace {

// What only a new login has: the caller's block and window.
struct NewLogin {
  HWND window;
  DvrLoginParams* parameters;
  int* audioNow;
};

int RecordingModeForRecorder(uint8_t recordingMode) {
  return recordingMode == 0 ? 1 : recordingMode == 1 ? 0 : 2;
}

// The fourth of the four comma-separated hexadecimal numbers.
void KeepDeviceValue(DvrLiveSession& record, const DvrConnectBlock& block) {
  dvr::TextScanner scanner(FieldText(block.deviceValueText));
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if ((i > 0 && !scanner.Literal(",")) || !scanner.Hex(value)) return;
  }
  record.login.deviceValue = static_cast<int32_t>(value);
}

// A connect block with the texts and options of a login block.
DvrConnectBlock ConnectBlockFrom(const DvrLoginParams& login) {
  DvrConnectBlock block{};
  CopyTextField(block.userName, FieldText(login.userName));
  CopyTextField(block.password, FieldText(login.password));
  CopyTextField(block.address, FieldText(login.address));
  block.httpPort = login.httpPort;
  block.connectOption1 = login.connectOption1;
  block.recordingMode = login.recordingMode;
  block.audioWanted = login.audioWanted;
  block.connectOption2 = login.connectOption2;
  block.pixelFormat = login.pixelFormat;
  block.statusOnly = login.statusOnly;
  return block;
}

// The session's own block, rebuilt from the connect block after a new login.
void AdoptConnectBlock(DvrLoginParams& login, const DvrConnectBlock& block) {
  login = DvrLoginParams{};
  CopyTextField(login.userName, FieldText(block.userName));
  CopyTextField(login.password, FieldText(block.password));
  CopyTextField(login.address, FieldText(block.address));
  login.httpPort = block.httpPort;
  login.connectOption1 = block.connectOption1;
  login.recordingMode = block.recordingMode;
  login.recordingModeCopy = block.recordingMode;
  login.audioWanted = block.audioWanted;
  login.pixelFormat = block.pixelFormat;
  login.deviceType = block.deviceType;
  login.statusOnly = block.statusOnly;
}

void KeepConnectBlock(Session& session, const DvrConnectBlock& block) {
  dvr::MutexLock lock(session.dataLock());
  if (DvrConnectBlock* kept = session.keptConnect()) *kept = block;
}

void ReportExtraOptionAtReconnection(const LibraryState& state, Session& session, const DvrConnectBlock& block) {
  int posted = -1;
  {
    dvr::MutexLock lock(session.dataLock());
    if (!device_types::HasExtraOption(session.record().login.deviceType)) return;
    DvrExtraOptionBlock* option = session.extraOption();
    if (option == nullptr) return;
    if (option->enabled != 0 && block.extraOptionEnabled == 0) {
      option->enabled = 0;
      posted = 0;
    } else if (option->enabled == 0 && block.extraOptionEnabled != 0) {
      option->enabled = 1;
      posted = 1;
    }
  }
  if (posted >= 0) NotifySession(state, session.number(), ONWATCH_SESSION_EXTRA_OPTION, posted);
}

void CallRecInitial(const LibraryState& state, Session& session, const DvrConnectBlock& block) {
  HMODULE recorder = state.recorderModule.load();
  if (recorder == nullptr) return;
  auto recInitial = reinterpret_cast<DvrRecInitialFn>(GetProcAddress(recorder, "RecInitial"));
  if (recInitial == nullptr) return;
  std::string name(FieldText(block.recordingName));
  if (name.empty()) name = FieldText(session.record().name);
  // SetLoginParams may change the address meanwhile: it is copied under the data lock.
  const std::string address = session.Address().address;
  recInitial(session.number(), address.c_str(), name.c_str(),
             RecordingModeForRecorder(session.record().login.recordingMode));
}

// The step both logins share: the device connects and starts streaming. 1
// then; otherwise the engine's failing answer, never as a positive number
// (which would read as a session number). A connection the device accepted
// is closed again when the stream does not start, rather than left streaming
// for a session the library gives up.
int ConnectAndStream(const Engine& engine, int n, DvrConnectBlock& block) {
  int answer = engine.Connect(n, block);
  if (answer != 1) return answer > 0 ? 0 : answer;
  answer = engine.StartStream(n);
  if (answer != 1) {
    engine.Disconnect(n);
    return answer > 0 ? 0 : answer;
  }
  return 1;
}

// What every login ends with once the device streams: the quad view of its
// titles, the login logged, the record marked logged in. Returns the number.
int CompleteLogin(const LibraryState& state, Session& session) {
  DvrLiveSession& record = session.record();
  {
    dvr::MutexLock lock(session.dataLock());
    DvrTitleBlock* titles = session.titleBlock();
    if (titles != nullptr && device_types::IsQuadViewDvr(record.login.deviceType)) titles->view = 1;  // all four cameras
  }
  if (AddRecordFn addRecord = state.addRecord.load()) {
    std::string address = session.Address().address;
    addRecord(kRecordLogin, address.c_str());
  }
  AtomicField(record.lost).store(0);
  AtomicField(record.warningPosted).store(0);
  AtomicField(record.reconnectPasses).store(0);
  AtomicField(record.quickWait).store(0);
  AtomicField(record.slowWait).store(0);
  AtomicField(record.loggedIn).store(1);
  return session.number();
}

// A reconnection's own ending: the kept block updated, the host told.
int FinishRelogin(const LibraryState& state, Session& session, const DvrConnectBlock& block) {
  KeepConnectBlock(session, block);
  if (state.window.load() != nullptr) {
    NotifySession(state, session.number(), ONWATCH_SESSION_RELOGGED, reinterpret_cast<LPARAM>(&session.record()));
    ReportExtraOptionAtReconnection(state, session, block);
  }
  return CompleteLogin(state, session);
}

// The device blocks and login-time queries of a new session; false when memory
// for them cannot be had (or a query's block could not be made).
bool SetUpNewSession(Session& session, const Engine& engine, const DvrConnectBlock& block) {
  DvrLiveSession& record = session.record();
  try {
    if (session.statusOnly()) {
      dvr::MutexLock lock(session.dataLock());
      session.EmplaceDeviceBlock<DvrEventNotice>();
      return true;
    }
    KeepDeviceValue(record, block);
    {
      dvr::MutexLock lock(session.dataLock());
      session.CreateKeptConnect();
    }
    if (!QueryLoginSettings(session, engine)) return false;
    AtomicField(record.displayCallback).store(nullptr);
    AtomicField(record.secondCallback).store(nullptr);
    record.motionCopyBuffer = nullptr;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A new login's own ending: the session takes the connection's block, its
// device blocks and settings, the window, the audio and the recorder's
// attention. A session that fails here is disconnected and released (-1).
int FinishNewLogin(LibraryState& state, SessionLockGuard& held, const Engine& engine, const DvrConnectBlock& block,
                   const NewLogin& newLogin) {
  Session& session = held.session();
  const int n = session.number();
  DvrLiveSession& record = session.record();
  newLogin.parameters->connectOption2 = block.connectOption2;
  {
    dvr::MutexLock lock(session.dataLock());
    AdoptConnectBlock(record.login, block);
  }
  if (!SetUpNewSession(session, engine, block)) {
    engine.Disconnect(n);
    ReleaseSession(state, held);
    return -1;
  }
  KeepConnectBlock(session, block);
  if (newLogin.window != nullptr) state.window.store(newLogin.window);
  state.messageChannel.store(static_cast<uint8_t>(n));
  if (!session.statusOnly()) {
    record.displayMode = 2;
    if (record.login.audioWanted == 1) {
      AtomicField(record.hasAudio).store(1);
      if (newLogin.audioNow != nullptr && *newLogin.audioNow != 0) {
        state.audioSession.store(n);
        record.displayMode = 3;
      }
    } else {
      AtomicField(record.hasAudio).store(0);
    }
  }
  AtomicField(record.loggingOut).store(0);
  record.displayed = 1;
  CallRecInitial(state, session, block);
  return CompleteLogin(state, session);
}

}  // namespace

int LoginNewSession(LibraryState& state, HWND window, DvrLoginParams& parameters, int* audioNow,
                    unsigned short volume) {
  // Texts that run past their fields are refused rather than cut: a cut
  // address or password would reach another device or fail obscurely.
  if (!IsTerminated(parameters.address) || !IsTerminated(parameters.userName) || !IsTerminated(parameters.password)) {
    return 0;
  }
  DvrConnectBlock block = ConnectBlockFrom(parameters);
  block.pixelFormat = 1;
  state.suspended.store(false);

  std::shared_ptr<Session> session;
  try {
    session = state.sessions.Claim(parameters.statusOnly != 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (!session) return 0;
  SessionLockGuard held(*session);
  if (auto audio = state.Audio()) audio->SetVolume(uint32_t{volume} * 65537u);

  const Engine engine = state.CurrentEngine();
  const int streaming = ConnectAndStream(engine, session->number(), block);
  if (streaming != 1) {
    ReleaseSession(state, held);
    return streaming;
  }
  return FinishNewLogin(state, held, engine, block, NewLogin{window, &parameters, audioNow});
}

int Relogin(LibraryState& state, SessionLockGuard& held) {
  Session& session = held.session();
  DvrConnectBlock block{};
  {
    dvr::MutexLock lock(session.dataLock());
    const DvrLoginParams& login = session.record().login;
    block = ConnectBlockFrom(login);
    if (device_types::HasExtraOption(login.deviceType)) {
      if (const DvrExtraOptionBlock* option = session.extraOption()) {
        block.extraOptionEnabled = option->enabled != 0 ? 1 : 0;
        block.extraOptionSelected = option->selected != 0 ? 1 : 0;
      }
    }
    if (device_types::IsLargeTitledDvr(login.deviceType)) {
      if (login.viewKind == 0) {
        block.viewValue = login.viewValue;
      } else if (login.viewKind >= 1 && login.viewKind <= 7) {
        block.viewValue = -login.viewKind;
      }
    }
    block.reconnect = 1;
  }
  const int streaming = ConnectAndStream(state.CurrentEngine(), session.number(), block);
  if (streaming != 1) return streaming;
  return FinishRelogin(state, session, block);
}

int LoginAgain(LibraryState& state, int n) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session) return 0;
  SessionLockGuard held(*session);
  if (!held || session->loggingOut()) return 0;
  return Relogin(state, held);
}

}  // namespace onwatch
