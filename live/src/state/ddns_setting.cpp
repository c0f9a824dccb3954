// The DDNS server setting and the build's default for it.
#include "live/src/state/ddns_setting.h"

#ifndef ONWATCH_DDNS_SERVER_DEFAULT
#define ONWATCH_DDNS_SERVER_DEFAULT ""
#endif

namespace onwatch {

DdnsSetting::DdnsSetting() : base_(ONWATCH_DDNS_SERVER_DEFAULT) {}

std::string DdnsSetting::Base() const {
  dvr::MutexLock lock(mutex_);
  return base_;
}

void DdnsSetting::Set(const char* baseUrl) {
  dvr::MutexLock lock(mutex_);
  base_ = baseUrl != nullptr ? baseUrl : ONWATCH_DDNS_SERVER_DEFAULT;
}

}  // namespace onwatch
