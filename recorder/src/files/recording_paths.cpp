// Recording file paths.
#include "recorder/src/files/recording_paths.h"

#include <cstdio>

#include "recorder/src/files/safe_names.h"

namespace capturo {
namespace {

// What follows NAME in the longest file name: "-YYYYMMDD-HHMMSS", "-99",
// "_999999" and ".qiv" (parts beyond 999999 would need a split every few
// milliseconds).
constexpr size_t kSuffixBytes = 16 + 3 + 7 + 4;

std::string PartPath(std::string_view base, int part, std::string_view extension) {
  std::string path(base);
  // Part 0 carries no number: base "a" gives "a.qiv", then "a_1.qiv" for part 1.
  if (part > 0) path += "_" + std::to_string(part);
  path += extension;
  return path;
}

}  // namespace

std::string RecordFolderText(std::string_view folder) {
  std::string text(folder);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string DeviceFolderPath(std::string_view folder, std::string_view deviceAddress) {
  std::string path(folder);
  // The check keeps the folder "/" from giving a path that starts with two slashes.
  if (path.empty() || path.back() != '/') path += '/';
  return path + SafeFileName(deviceAddress, kMaxDeviceFolderBytes, "device");
}

std::string RecordingBasePath(std::string_view deviceFolder, std::string_view name, const SYSTEMTIME& start,
                              int attempt) {
  // The 1 is the '/' before the name. A folder of 160 bytes with a 31-byte device name makes 192,
  // so used is 192 + 1 + 30 = 223 and 36 bytes are left for the name.
  const size_t used = deviceFolder.size() + 1 + kSuffixBytes;
  // The sizes are unsigned, so a plain subtraction would wrap to a huge room when used is larger.
  const size_t room = used < kMaxPathBytes ? kMaxPathBytes - used : 0;
  std::string safe = SafeFileName(name, room, "Live");
  char stamp[40];
  // The remainders hold each field to its digits, so the stamp is 16 bytes whatever start
  // contains, as kSuffixBytes counts on.
  std::snprintf(stamp, sizeof stamp, "-%04u%02u%02u-%02u%02u%02u", start.wYear % 10000u, start.wMonth % 100u,
                start.wDay % 100u, start.wHour % 100u, start.wMinute % 100u, start.wSecond % 100u);
  std::string base = std::string(deviceFolder) + "/" + safe + stamp;
  if (attempt > 1) base += "-" + std::to_string(attempt);
  return base;
}

std::string PartDataPath(std::string_view base, int part) { return PartPath(base, part, ".qiv"); }
// An index path differs from its data path only in the extension, so either can be found from the
// other.
std::string PartIndexPath(std::string_view base, int part) { return PartPath(base, part, ".idx"); }
std::string GroupPath(std::string_view base) { return std::string(base) + ".grp"; }

}  // namespace capturo
