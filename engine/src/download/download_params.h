// What a download start asks for, read out of the 432-byte request, and the
// local files it is written to: all of them beside the target, named after
// it, never after anything the device says.
#pragma once

#include <optional>
#include <string>

#include "engine/src/net/credentials.h"

namespace dvrengine {

struct DownloadParams {
  std::string address;
  int port = 0;
  Credentials credentials;
  std::string recordingName;  // as the device's search list names it
  std::string base;           // the target path without its extension
  bool show = false;

  std::string PartPath(int part) const;   // base.qiv, base_1.qiv, ...
  std::string IndexPath(int part) const;  // base.idx, base_1.idx, ...
  std::string GroupPath() const;          // base.grp
  // The device's URL of a file of the recording: "part=K[&index=1]" or "group=1".
  std::string RecordingUrl(const std::string& file) const;
};

// The longest recording name a search list line carries.
inline constexpr size_t kMostRecordingNameChars = 15;

// Nothing for a request shorter than 432 bytes, without an address, port,
// name (or one too long) or target, or whose target folder does not exist.
std::optional<DownloadParams> ReadDownloadRequest(const void* request, int size);

}  // namespace dvrengine
