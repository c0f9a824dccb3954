// The exports dvrview resolves by name from each library it loads, typed by
// the libraries' public headers. dvrview links none of them: like any host it
// loads them at run time, so a missing library or export is its own clear
// message rather than a loader error.
#pragma once

#include "dvr/capturo.h"
#include "dvr/engine.h"
#include "dvr/ledgerly.h"
#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "dvr/rewindor.h"

namespace dvrview {

// Each table lists its exports once, in Exports(): visit(name, member) for
// every entry, so that resolving and checking walk the same list.
#define DVRVIEW_EXPORT(name) visit(#name, name)

// Each member takes its type from the header's declaration, so a changed signature there breaks
// mismatched callers at compile time. The leading :: selects the global function, not the member
// of the same name. Members start as nullptr, so an entry that was not resolved can be told from
// one that was.
struct PlatformApi {
  decltype(&::DvrCreateWindow) DvrCreateWindow = nullptr;
  decltype(&::DvrDestroyWindow) DvrDestroyWindow = nullptr;
  decltype(&::PeekMessageA) PeekMessageA = nullptr;
  decltype(&::PostMessageA) PostMessageA = nullptr;
  decltype(&::DvrWaitMessage) DvrWaitMessage = nullptr;
  decltype(&::LoadLibraryA) LoadLibraryA = nullptr;
  decltype(&::GetProcAddress) GetProcAddress = nullptr;
  decltype(&::FreeLibrary) FreeLibrary = nullptr;
  // Memory must go back through the allocator it came from: GlobalFree for GlobalAlloc blocks,
  // HeapFree with the matching heap handle for HeapAlloc blocks.
  decltype(&::GlobalFree) GlobalFree = nullptr;
  decltype(&::GetProcessHeap) GetProcessHeap = nullptr;
  decltype(&::HeapFree) HeapFree = nullptr;

  // The visitor gets each member itself, not a copy, so it can store an address in it or just test
  // it for null. A new export therefore needs two edits: the member above and its line here. A
  // member missing from this list is never visited and stays nullptr.
  template <typename Visit>
  void Exports(Visit&& visit) {
    DVRVIEW_EXPORT(DvrCreateWindow);
    DVRVIEW_EXPORT(DvrDestroyWindow);
    DVRVIEW_EXPORT(PeekMessageA);
    DVRVIEW_EXPORT(PostMessageA);
    DVRVIEW_EXPORT(DvrWaitMessage);
    DVRVIEW_EXPORT(LoadLibraryA);
    DVRVIEW_EXPORT(GetProcAddress);
    DVRVIEW_EXPORT(FreeLibrary);
    DVRVIEW_EXPORT(GlobalFree);
    DVRVIEW_EXPORT(GetProcessHeap);
    DVRVIEW_EXPORT(HeapFree);
  }
};

struct OnwatchApi {
  decltype(&::LiveDllInitial) LiveDllInitial = nullptr;
  decltype(&::LiveDllClose) LiveDllClose = nullptr;
  // The lookup name in Exports() encodes the signature: 19 is the length of LiveRegisterMsgHwnd,
  // and P9DvrWindow is a pointer to the nine-letter type DvrWindow. If the header's parameters
  // change, that string must change with them, and the compiler will not notice a mismatch.
  decltype(&::LiveRegisterMsgHwnd) LiveRegisterMsgHwnd = nullptr;
  decltype(&::Login) Login = nullptr;
  decltype(&::StartRun) StartRun = nullptr;
  decltype(&::Logout) Logout = nullptr;
  decltype(&::GetLoginParams) GetLoginParams = nullptr;
  decltype(&::GetLoginGetParams) GetLoginGetParams = nullptr;
  decltype(&::GetDeviceConfig) GetDeviceConfig = nullptr;
  decltype(&::SetDeviceConfig) SetDeviceConfig = nullptr;
  decltype(&::SendPtzCommand) SendPtzCommand = nullptr;

  // The members have different function pointer types, so the visitor needs a generic call
  // operator, such as a lambda taking auto&.
  template <typename Visit>
  void Exports(Visit&& visit) {
    DVRVIEW_EXPORT(LiveDllInitial);
    DVRVIEW_EXPORT(LiveDllClose);
    // C++ linkage: exported under its type-decorated name.
    visit("_Z19LiveRegisterMsgHwndP9DvrWindow", LiveRegisterMsgHwnd);
    DVRVIEW_EXPORT(Login);
    DVRVIEW_EXPORT(StartRun);
    DVRVIEW_EXPORT(Logout);
    DVRVIEW_EXPORT(GetLoginParams);
    DVRVIEW_EXPORT(GetLoginGetParams);
    DVRVIEW_EXPORT(GetDeviceConfig);
    DVRVIEW_EXPORT(SetDeviceConfig);
    DVRVIEW_EXPORT(SendPtzCommand);
  }
};

struct RewindorApi {
  // The spelling has to stay: the macro turns the member name into the lookup string, so
  // correcting it would ask the library for a different export.
  decltype(&::PlaybackDllInitail) PlaybackDllInitail = nullptr;
  decltype(&::PlaybackDllClose) PlaybackDllClose = nullptr;
  decltype(&::RegMsgHwnd) RegMsgHwnd = nullptr;
  decltype(&::PlaybackHandleError) PlaybackHandleError = nullptr;

  // The visitor is called once per entry as an lvalue and is never forwarded, because a moved-from
  // visitor could not serve the next entry.
  template <typename Visit>
  void Exports(Visit&& visit) {
    DVRVIEW_EXPORT(PlaybackDllInitail);
    DVRVIEW_EXPORT(PlaybackDllClose);
    DVRVIEW_EXPORT(RegMsgHwnd);
    DVRVIEW_EXPORT(PlaybackHandleError);
  }
};

struct LedgerlyApi {
  decltype(&::DBSetPassword) DBSetPassword = nullptr;
  decltype(&::DBDllInitial) DBDllInitial = nullptr;
  decltype(&::DBDllClose) DBDllClose = nullptr;
  decltype(&::DBGetVersion) DBGetVersion = nullptr;
  decltype(&::DBOpenTable) DBOpenTable = nullptr;
  decltype(&::DBGetStrItem) DBGetStrItem = nullptr;
  decltype(&::DBGetIntItem) DBGetIntItem = nullptr;
  decltype(&::DBGetBoolItem) DBGetBoolItem = nullptr;
  decltype(&::DBGetTimeItem) DBGetTimeItem = nullptr;
  decltype(&::DBMoveNext) DBMoveNext = nullptr;
  decltype(&::DBCloseTable) DBCloseTable = nullptr;

  // Not const, because it hands out writable members. Code holding a const reference to a table,
  // as MessageWindow and PlaySlot do, can call through it but cannot walk or refill it.
  template <typename Visit>
  void Exports(Visit&& visit) {
    DVRVIEW_EXPORT(DBSetPassword);
    DVRVIEW_EXPORT(DBDllInitial);
    DVRVIEW_EXPORT(DBDllClose);
    DVRVIEW_EXPORT(DBGetVersion);
    DVRVIEW_EXPORT(DBOpenTable);
    DVRVIEW_EXPORT(DBGetStrItem);
    DVRVIEW_EXPORT(DBGetIntItem);
    DVRVIEW_EXPORT(DBGetBoolItem);
    DVRVIEW_EXPORT(DBGetTimeItem);
    DVRVIEW_EXPORT(DBMoveNext);
    DVRVIEW_EXPORT(DBCloseTable);
  }
};

struct EngineApi {
  decltype(&::DvrLiveEngineCreate) DvrLiveEngineCreate = nullptr;
  decltype(&::DvrLiveEngineDestroy) DvrLiveEngineDestroy = nullptr;
  decltype(&::DvrLiveEngineSetTimeouts) DvrLiveEngineSetTimeouts = nullptr;
  decltype(&::DvrLiveEngineSetStreamUrl) DvrLiveEngineSetStreamUrl = nullptr;

  template <typename Visit>
  void Exports(Visit&& visit) {
    DVRVIEW_EXPORT(DvrLiveEngineCreate);
    DVRVIEW_EXPORT(DvrLiveEngineDestroy);
    DVRVIEW_EXPORT(DvrLiveEngineSetTimeouts);
    DVRVIEW_EXPORT(DvrLiveEngineSetStreamUrl);
  }
};

struct CapturoApi {
  decltype(&::CapturoSetRecordFolder) CapturoSetRecordFolder = nullptr;
  decltype(&::CapturoSetLogDatabase) CapturoSetLogDatabase = nullptr;
  decltype(&::CapturoStartRecording) CapturoStartRecording = nullptr;
  decltype(&::CapturoStopRecording) CapturoStopRecording = nullptr;
  decltype(&::CapturoGetStatus) CapturoGetStatus = nullptr;
  decltype(&::CapturoClose) CapturoClose = nullptr;

  // DVRVIEW_EXPORT expands to a call of whatever is named visit in the enclosing scope, so this
  // parameter must keep that name. The macro is undefined after this last table and does not reach
  // files that include the header.
  template <typename Visit>
  void Exports(Visit&& visit) {
    DVRVIEW_EXPORT(CapturoSetRecordFolder);
    DVRVIEW_EXPORT(CapturoSetLogDatabase);
    DVRVIEW_EXPORT(CapturoStartRecording);
    DVRVIEW_EXPORT(CapturoStopRecording);
    DVRVIEW_EXPORT(CapturoGetStatus);
    DVRVIEW_EXPORT(CapturoClose);
  }
};

#undef DVRVIEW_EXPORT

}  // namespace dvrview
