// libcurl start-up and the common settings of device connections.
#include "engine/src/net/curl_handles.h"

#include <mutex>

namespace dvrengine {

void EnsureCurlRuntime() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

EasyHandle NewDeviceEasyHandle() {
  EnsureCurlRuntime();
  EasyHandle handle(curl_easy_init());
  if (!handle) return handle;
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Without it, a small request waits for a delayed ACK: tens of milliseconds.
  curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  return handle;
}

}  // namespace dvrengine
