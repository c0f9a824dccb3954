// Login: a new session, or a lost session logged in again (by the reconnect
// worker). Both build a connect block and go through the same connection
// steps. The thread that logs a session in holds its session lock throughout,
// so no other login, visit or logout of that session overlaps it.
#include <cstring>
#include <new>

#include "dvr/platform.h"
#include "live/src/config/text_scan.h"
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
  Scanner scanner(FieldText(block.deviceValueText));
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

void ReportExtraOptionAtReconnection(Session& session, const DvrConnectBlock& block) {
  if (!device_types::HasExtraOption(session.record().login.deviceType)) return;
  int posted = -1;
  {
    std::lock_guard lock(session.dataLock());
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
  if (posted >= 0) NotifySession(session.number(), ONWATCH_SESSION_EXTRA_OPTION, posted);
}

void CallRecInitial(Session& session, const DvrConnectBlock& block) {
  HMODULE recorder = LibraryState::Get().recorderModule.load();
  if (recorder == nullptr) return;
  auto recInitial = reinterpret_cast<DvrRecInitialFn>(GetProcAddress(recorder, "RecInitial"));
  if (recInitial == nullptr) return;
  std::string name(FieldText(block.recordingName));
  if (name.empty()) name = FieldText(session.record().name);
  std::string address(FieldText(session.record().login.address));
  recInitial(session.number(), address.c_str(), name.c_str(),
             RecordingModeForRecorder(session.record().login.recordingMode));
}

// A new session that failed after the device accepted it.
int AbandonNewSession(Session& session, const Engine& engine, int result) {
  engine.Disconnect(session.number());
  ReleaseSession(session);
  return result;
}

// The connection steps common to both logins. newLogin is null for a reconnection.
int Connect(Session& session, DvrConnectBlock& block, const NewLogin* newLogin) {
  LibraryState& state = LibraryState::Get();
  const Engine engine = state.CurrentEngine();
  const int n = session.number();
  DvrLiveSession& record = session.record();

  // A failing answer is returned as it is, but never as a positive number,
  // which would read as a session number.
  int answer = engine.Connect(n, block);
  if (answer != 1) {
    if (newLogin) ReleaseSession(session);
    return answer > 0 ? 0 : answer;
  }
  answer = engine.StartStream(n);
  if (answer != 1) {
    // The device accepted the connection: close it rather than leave the
    // engine streaming for a session the library gave up.
    engine.Disconnect(n);
    if (newLogin) ReleaseSession(session);
    return answer > 0 ? 0 : answer;
  }

  if (!newLogin) {
    {
      std::lock_guard lock(session.dataLock());
      if (DvrConnectBlock* kept = session.keptConnect()) *kept = block;
    }
    if (state.window.load() != nullptr) {
      NotifySession(n, ONWATCH_SESSION_RELOGGED, reinterpret_cast<LPARAM>(&record));
      ReportExtraOptionAtReconnection(session, block);
    }
  } else {
    newLogin->parameters->connectOption2 = block.connectOption2;
    {
      std::lock_guard lock(session.dataLock());
      AdoptConnectBlock(record.login, block);
    }
    try {
      if (session.statusOnly()) {
        std::lock_guard lock(session.dataLock());
        session.EmplaceDeviceBlock<DvrEventNotice>();
      } else {
        KeepDeviceValue(record, block);
        {
          std::lock_guard lock(session.dataLock());
          session.CreateKeptConnect();
        }
        if (!QueryLoginSettings(session, engine)) return AbandonNewSession(session, engine, -1);
        AtomicField(record.displayCallback).store(nullptr);
        AtomicField(record.secondCallback).store(nullptr);
        record.motionCopyBuffer = nullptr;
      }
    } catch (const std::bad_alloc&) {
      return AbandonNewSession(session, engine, -1);
    }
    {
      std::lock_guard lock(session.dataLock());
      if (DvrConnectBlock* kept = session.keptConnect()) *kept = block;
    }
    if (newLogin->window != nullptr) state.window.store(newLogin->window);
    state.messageChannel.store(static_cast<uint8_t>(n));
    if (!session.statusOnly()) {
      record.displayMode = 2;
      if (record.login.audioWanted == 1) {
        AtomicField(record.hasAudio).store(1);
        if (newLogin->audioNow != nullptr && *newLogin->audioNow != 0) {
          state.audioSession.store(n);
          record.displayMode = 3;
        }
      } else {
        AtomicField(record.hasAudio).store(0);
      }
    }
    AtomicField(record.loggingOut).store(0);
    record.displayed = 1;
    CallRecInitial(session, block);
  }

  if (record.login.deviceType == 31) {
    std::lock_guard lock(session.dataLock());
    if (DvrTitleBlock* titles = session.titleBlock()) titles->view = 1;  // all four cameras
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
  return n;
}

}  // namespace

int LoginNewSession(HWND window, DvrLoginParams& parameters, int* audioNow, unsigned short volume) {
  // Texts that run past their fields are refused rather than cut: a cut
  // address or password would reach another device or fail obscurely.
  if (!IsTerminated(parameters.address) || !IsTerminated(parameters.userName) || !IsTerminated(parameters.password)) {
    return 0;
  }
  LibraryState& state = LibraryState::Get();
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
  SessionLockGuard guard(*session);
  if (auto audio = state.Audio()) audio->SetVolume(uint32_t{volume} * 65537u);

  NewLogin newLogin{window, &parameters, audioNow};
  int result = Connect(*session, block, &newLogin);
  if (result <= 0) guard.Dismiss();  // released with the session
  return result;
}

int Relogin(Session& session) {
  DvrConnectBlock block{};
  {
    std::lock_guard lock(session.dataLock());
    const DvrLoginParams& login = session.record().login;
    block = ConnectBlockFrom(login);
    if (device_types::HasExtraOption(login.deviceType)) {
      if (const DvrExtraOptionBlock* option = session.extraOption()) {
        block.extraOptionEnabled = option->enabled != 0 ? 1 : 0;
        block.extraOptionSelected = option->selected != 0 ? 1 : 0;
      }
    }
    if (login.deviceType == 39 || login.deviceType == 40) {
      if (login.viewKind == 0) {
        block.viewValue = login.viewValue;
      } else if (login.viewKind >= 1 && login.viewKind <= 7) {
        block.viewValue = -login.viewKind;
      }
    }
    block.reconnect = 1;
  }
  return Connect(session, block, nullptr);
}

}  // namespace onwatch
