// libcurl's process-wide start and owning handles for easy and multi handles.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace dvrengine {

// Runs curl_global_init once per process, before the first handle.
void EnsureCurlRuntime();

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// A new easy handle with what every device connection of the engine has:
// no signals (the engine has threads), TCP_NODELAY, HTTP only, no redirects.
EasyHandle NewDeviceEasyHandle();

}  // namespace dvrengine
