// The six modules a viewer host loads - the platform layer, the live,
// playback and log database libraries, the stream engine and the recorder -
// with their exports resolved. The platform comes first, by dlopen, because
// its module loader loads the rest.
#pragma once

#include <filesystem>

#include "host/src/core/module_api.h"

namespace dvrview {

// The file names of the modules, in the order they are loaded.
inline constexpr const char* kPlatformLibrary = "libdvrplatform.so";
inline constexpr const char* kLedgerlyLibrary = "libLedgerly.so";
inline constexpr const char* kCapturoLibrary = "libCapturo.so";
inline constexpr const char* kEngineLibrary = "libdvrengine.so";
inline constexpr const char* kOnwatchLibrary = "libOnwatch.so";
inline constexpr const char* kRewindorLibrary = "libRewindor.so";

class LoadedModules {
 public:
  // Loads every module from folder and resolves every export dvrview uses.
  // HostError names the library, or the library and the export, that is
  // missing.
  //
  // The modules stay mapped until the process ends, also after a failure:
  // the host shuts the libraries down through their own close exports, and
  // unmapping them afterwards would only tear down process-wide state that
  // is meant to outlive them (the platform's registries, the network and
  // crypto libraries the engine and the log database pull in), which threads
  // ending with the process may still reach and which the leak checker then
  // sees as lost.
  explicit LoadedModules(const std::filesystem::path& folder);
  LoadedModules(const LoadedModules&) = delete;
  LoadedModules& operator=(const LoadedModules&) = delete;

  PlatformApi platform;
  LedgerlyApi ledgerly;
  CapturoApi capturo;
  EngineApi engine;
  OnwatchApi onwatch;
  RewindorApi rewindor;

  // The module handles the libraries are given to reach each other.
  HMODULE ledgerlyModule() const { return ledgerlyModule_; }
  HMODULE capturoModule() const { return capturoModule_; }

 private:
  HMODULE Load(const std::filesystem::path& folder, const char* name);
  template <typename Api>
  void Resolve(HMODULE module, const char* library, Api& api);

  void* platformHandle_ = nullptr;
  HMODULE ledgerlyModule_ = nullptr;
  HMODULE capturoModule_ = nullptr;
};

}  // namespace dvrview
