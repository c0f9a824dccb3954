// Cutting the event stream into notices.
#include "engine/src/live/event_notices.h"

namespace dvrengine {

// Gathers bytes into line_ and finished lines into notice_, both kept between calls, so a notice
// may arrive split over several Feed calls.
std::vector<std::string> EventNoticeReader::Feed(std::span<const uint8_t> bytes) {
  std::vector<std::string> notices;
  for (uint8_t byte : bytes) {
    const char c = static_cast<char>(byte);
    if (c != '\n') {
      if (line_.size() < kMaxNotice) line_.push_back(c);
      else dropping_ = true;
      continue;
    }
    const bool empty = line_.empty() || line_ == "\r";
    if (empty) {
      if (!notice_.empty() && !dropping_) notices.push_back(std::move(notice_));
      // Needed after the move above as well, which leaves the string's content unspecified.
      notice_.clear();
      dropping_ = false;
    } else if (notice_.size() + line_.size() + 1 > kMaxNotice) {
      dropping_ = true;
    } else {
      notice_.append(line_).push_back('\n');
    }
    line_.clear();
  }
  return notices;
}

}  // namespace dvrengine
