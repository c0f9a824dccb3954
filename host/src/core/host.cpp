// Putting the core together and pumping its window.
#include "host/src/core/host.h"

namespace dvrview {

// Builds the core in the order the members are declared: the window needs the platform's exports,
// and the libraries and sessions need the window's handle. Pump takes the posted messages and has
// DescribeMessage put each into words, passing this Host as the context through which records are
// looked up, status copies freed and slot events answered.
Host::Host(const HostOptions& options)
    : modules_(options.libraryFolder),
      window_(modules_.platform),
      libraries_(modules_, window_.handle(), options.libraries),
      sessions_(modules_.onwatch, window_.handle(), pictures_) {}

std::vector<HostEvent> Host::Pump(std::chrono::milliseconds wait) {
  std::vector<HostEvent> events;
  for (const MSG& message : window_.Take(wait)) events.push_back(DescribeMessage(message, *this));
  return events;
}

const DvrLiveSession* Host::LiveSession(int session) const {
  return modules_.onwatch.GetLoginParams(static_cast<unsigned char>(session));
}

void Host::FreeStatusCopy(DvrDownloadStatus* copy) { modules_.platform.GlobalFree(copy); }

void Host::AnswerSlotEvent(int index, int type) {
  modules_.rewindor.PlaybackHandleError(static_cast<uint8_t>(index), static_cast<uint16_t>(type));
}

}  // namespace dvrview
