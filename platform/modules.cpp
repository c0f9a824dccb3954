// Modules: loading a library by the name the other libraries know it by
// ("Capturo.dll"), over dlopen/dlsym.
//
// A name "X.dll" stands for the shared library "libX.so". A bare name is
// searched the way dlopen searches, and then in the folder of the library (or
// program) that called LoadLibraryA, so that libraries installed side by side
// find each other wherever they are installed.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/export_boundary.h"
#include "dvr/platform.h"

namespace dvrplatform {
namespace {

bool EndsWithDll(std::string_view name) {
  constexpr std::string_view kSuffix = ".dll";
  if (name.size() < kSuffix.size()) return false;
  auto tail = name.substr(name.size() - kSuffix.size());
  for (std::size_t i = 0; i < kSuffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kSuffix[i]) return false;
  }
  return true;
}

// "dir/X.dll" -> "dir/libX.so"; any other name is used as it is.
std::string SharedObjectName(std::string_view name) {
  if (!EndsWithDll(name)) return std::string(name);
  auto slash = name.rfind('/');
  auto folder = slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
  auto file = name.substr(folder.size());
  file.remove_suffix(4);
  std::string result(folder);
  result += "lib";
  result += file;
  result += ".so";
  return result;
}

// The folder (with a trailing slash) of the object that holds code address.
std::optional<std::string> FolderOfObjectAt(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map) {
    return std::nullopt;
  }
  std::string path;
  if (map->l_name && map->l_name[0] != '\0') {
    path = map->l_name;
  } else {
    // The main program has no name in its link map; the kernel knows its file.
    std::array<char, 4096> buffer{};
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::nullopt;
    path.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  path.resize(slash + 1);
  return path;
}

HMODULE Load(const char* name, const void* caller) {
  std::string file = SharedObjectName(name);
  if (file.empty()) return nullptr;
  constexpr int kFlags = RTLD_NOW | RTLD_LOCAL;
  if (void* module = dlopen(file.c_str(), kFlags)) return module;
  if (file.find('/') != std::string::npos) return nullptr;
  auto folder = FolderOfObjectAt(caller);
  if (!folder) return nullptr;
  return dlopen((*folder + file).c_str(), kFlags);
}

}  // namespace
}  // namespace dvrplatform

extern "C" {

// Not inlined: the return address must be that of the real caller.
__attribute__((noinline)) HMODULE LoadLibraryA(const char* name) {
  const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
  if (!name) return nullptr;
  return dvr::AtBoundary<HMODULE>(nullptr, [&] { return dvrplatform::Load(name, caller); });
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  return dlclose(module) == 0 ? TRUE : FALSE;
}

}  // extern "C"
