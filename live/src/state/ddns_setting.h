// The base URL of the DDNS registration server: a setting whose default comes
// from the build and which a host may change (LiveSetDdnsServer) at any time,
// before or after LiveDllInitial.
#pragma once

#include <string>

#include "common/mutex.h"

namespace onwatch {

class DdnsSetting {
 public:
  DdnsSetting();

  // Ends in "/"; empty when DDNS requests are off.
  std::string Base() const EXCLUDES(mutex_);
  // nullptr restores the build's default.
  void Set(const char* baseUrl) EXCLUDES(mutex_);

 private:
  mutable dvr::Mutex mutex_;  // a leaf
  std::string base_ GUARDED_BY(mutex_);
};

}  // namespace onwatch
