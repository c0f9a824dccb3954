// Reading download requests and naming their files.
#include "engine/src/download/download_params.h"

#include <sys/stat.h>

#include "dvr/engine.h"
#include "engine/src/util/bounded_text.h"
#include "engine/src/util/wire_url.h"

namespace dvrengine {

namespace {

// Reads the fixed-size download request into checked parameters and derives the local file names
// and device URLs from them. The target loses its extension to become base, and the path methods
// add their own endings: /sd/clip.mp4 gives /sd/clip.qiv, /sd/clip_1.qiv and /sd/clip.grp. The
// size asserted here is the one a request is measured against.
static_assert(sizeof(DvrEngineDownloadRequest) == 432);

bool FolderExists(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "clip.qiv" gives ".", "/clip.qiv" gives "/" and "/sd/clip.qiv" gives "/sd".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithoutExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: /a.b/clip stays whole, while /a.b/clip.qiv
  // becomes /a.b/clip.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string PartBase(const std::string& base, int part) {
  return part == 0 ? base : base + "_" + std::to_string(part);
}

}  // namespace

std::string DownloadParams::PartPath(int part) const { return PartBase(base, part) + ".qiv"; }
std::string DownloadParams::IndexPath(int part) const { return PartBase(base, part) + ".idx"; }
std::string DownloadParams::GroupPath() const { return base + ".grp"; }

std::string DownloadParams::RecordingUrl(const std::string& file) const {
  // Only the recording name is encoded; file brings its own "&" and "=", which must stay as they
  // are.
  return "http://" + address + ":" + std::to_string(port) + "/stream/recording?name=" +
         EncodeQueryValue(recordingName) + "&" + file;
}

std::optional<DownloadParams> ReadDownloadRequest(const void* request, int size) {
  if (request == nullptr || size < static_cast<int>(sizeof(DvrEngineDownloadRequest))) return std::nullopt;
  const auto& r = *static_cast<const DvrEngineDownloadRequest*>(request);
  DownloadParams params;
  std::string target;
  // Each text is read with its own field's size as the limit. User name and password may be empty;
  // address, recording name and target may not.
  if (!BoundedCString(r.address, sizeof r.address, params.address) || params.address.empty() || r.httpPort == 0 ||
      !BoundedCString(r.userName, sizeof r.userName, params.credentials.user) ||
      !BoundedCString(r.password, sizeof r.password, params.credentials.password) ||
      !BoundedCString(r.recordingName, sizeof r.recordingName, params.recordingName) ||
      params.recordingName.empty() || !BoundedCString(r.targetPath, sizeof r.targetPath, target) || target.empty() ||
      !FolderExists(target)) {
    return std::nullopt;
  }
  params.port = r.httpPort;
  params.base = WithoutExtension(target);
  params.show = r.show != 0;
  // "/sd/.qiv" is cut to "/sd/" and ".qiv" to nothing; neither leaves a name to build files from.
  if (params.base.empty() || params.base.back() == '/') return std::nullopt;
  return params;
}

}  // namespace dvrengine
