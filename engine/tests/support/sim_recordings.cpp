// Search lists and download requests.
#include "engine/tests/support/sim_recordings.h"

#include <cstring>

namespace dvrengine::testing {

// Finds a recording on the simulated device and fills in the request to download it. The search
// list is text with a status head, and the name is what stands between that head and the next
// space. The name then goes into MakeDownloadRequest together with a target path.
std::string FirstRecordingName(const SimDevice& sim) {
  sim.Page("/cgi-bin/supervisor/NetworkBk.cgi?action=playback&hdd_num=0&start_time=2000%201%201%200%200%200");
  const std::string list = sim.Page(
      "/cgi-bin/supervisor/NetworkBk.cgi?action=query&type=search_list&command=first&hdd_num=0&list_num=0");
  // "0\nOK\nNAME CHANNEL YYYY/MM/DD HH:MM:SS\n..."
  const std::string head = "0\nOK\n";
  if (!list.starts_with(head)) return {};
  // The head is 5 characters, so in "0\nOK\nA.dat 1 ..." the space is found at 10 and 5 characters
  // from position 5 give "A.dat".
  return list.substr(head.size(), list.find(' ', head.size()) - head.size());
}

DvrEngineDownloadRequest MakeDownloadRequest(const SimDevice& sim, const std::string& name,
                                             const std::string& targetPath, bool show) {
  DvrEngineDownloadRequest request{};
  std::strncpy(request.address, "127.0.0.1", sizeof request.address - 1);
  request.httpPort = static_cast<uint16_t>(sim.port());
  std::strncpy(request.userName, kSimUser, sizeof request.userName - 1);
  std::strncpy(request.password, kSimPassword, sizeof request.password - 1);
  std::strncpy(request.recordingName, name.c_str(), sizeof request.recordingName - 1);
  std::strncpy(request.targetPath, targetPath.c_str(), sizeof request.targetPath - 1);
  request.show = show ? 1 : 0;
  return request;
}

}  // namespace dvrengine::testing
