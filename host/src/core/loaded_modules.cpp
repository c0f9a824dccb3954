// Loading the modules and resolving their exports, with messages that name
// what is missing.
#include "host/src/core/loaded_modules.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "host/src/core/host_error.h"

namespace dvrview {

namespace {

// Loads the platform library with dlopen and the other modules through the platform's own loader,
// then fills each API table by export name. Exports passes a name and the member to fill to the
// function it is given, and a lookup that yields null throws a HostError, so a constructed
// LoadedModules has every listed export set. dlerror forgets its text once read, so it is called
// once here and the result kept.
std::string LastLoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "not found";
}

}  // namespace

LoadedModules::LoadedModules(const std::filesystem::path& folder) {
  const std::filesystem::path platformPath = folder / kPlatformLibrary;
  // The platform's own exports are found with dlsym: its module loader is
  // what the other modules are loaded with.
  platformHandle_ = dlopen(platformPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (platformHandle_ == nullptr) {
    throw HostError("cannot load " + std::string(kPlatformLibrary) + " from " + folder.string() + ": " +
                    LastLoaderError());
  }
  platform.Exports([&](const char* name, auto& member) {
    // The cast takes its type from the member itself, so one lambda serves exports of every
    // signature.
    member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(dlsym(platformHandle_, name));
    if (member == nullptr) throw HostError(std::string(kPlatformLibrary) + " has no export " + name);
  });
  // Load and Resolve call LoadLibraryA and GetProcAddress through platform, so nothing below can
  // move ahead of the block above.
  ledgerlyModule_ = Load(folder, kLedgerlyLibrary);
  Resolve(ledgerlyModule_, kLedgerlyLibrary, ledgerly);
  capturoModule_ = Load(folder, kCapturoLibrary);
  Resolve(capturoModule_, kCapturoLibrary, capturo);
  // From here on the handles serve only to resolve the exports; just the two with accessors are
  // kept.
  Resolve(Load(folder, kEngineLibrary), kEngineLibrary, engine);
  Resolve(Load(folder, kOnwatchLibrary), kOnwatchLibrary, onwatch);
  Resolve(Load(folder, kRewindorLibrary), kRewindorLibrary, rewindor);
}

HMODULE LoadedModules::Load(const std::filesystem::path& folder, const char* name) {
  const std::filesystem::path path = folder / name;
  // Drops any older loader error, so that the message below cannot report the reason of an earlier
  // failure.
  dlerror();
  HMODULE module = platform.LoadLibraryA(path.c_str());
  if (module == nullptr) {
    throw HostError("cannot load " + std::string(name) + " from " + folder.string() + ": " + LastLoaderError());
  }
  return module;
}

template <typename Api>
void LoadedModules::Resolve(HMODULE module, const char* library, Api& api) {
  api.Exports([&](const char* name, auto& member) {
    member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(platform.GetProcAddress(module, name));
    if (member == nullptr) throw HostError(std::string(library) + " has no export " + name);
  });
}


}  // namespace dvrview
