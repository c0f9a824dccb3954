#include "live/src/state/ddns_setting.h"

#include <mutex>

#ifndef ONWATCH_DDNS_SERVER_DEFAULT
#define ONWATCH_DDNS_SERVER_DEFAULT ""
#endif

namespace onwatch {

namespace {
std::mutex& SettingLock() {
  static std::mutex lock;
  return lock;
}
std::string& Setting() {
  static std::string base = ONWATCH_DDNS_SERVER_DEFAULT;
  return base;
}
}  // namespace

std::string DdnsServerBase() {
  std::lock_guard lock(SettingLock());
  return Setting();
}

void SetDdnsServerBase(const char* baseUrl) {
  std::lock_guard lock(SettingLock());
  Setting() = baseUrl != nullptr ? baseUrl : ONWATCH_DDNS_SERVER_DEFAULT;
}

}  // namespace onwatch
