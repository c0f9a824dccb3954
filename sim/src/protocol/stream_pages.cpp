#include "sim/src/protocol/stream_pages.h"

#include <algorithm>

#include "sim/src/protocol/framing.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

// A stream the device does not have: an HTTP error, so that a media reader
// fails at once, with the device's refusal as its body.
Answer NoSuchStream() {
  Answer answer = Refused(Refusal::kUnknown);
  answer.httpStatus = 404;
  answer.deviceAnswer = false;
  return answer;
}

std::optional<int> Channel(const Query& query, int low, int high) {
  std::optional<std::string_view> text = query.Find("channel");
  if (!text) return low;
  return ParseIntIn(*text, low, high);
}

Answer Live(StreamKind kind, int channel) {
  Answer answer;
  answer.stream = kind;
  answer.channel = channel;
  return answer;
}

}  // namespace

Answer StreamPage(Device& device, DeviceState& state, const std::string& user, AccessLevel level,
                  std::string_view name, const Query& query) {
  const DeviceFacts& facts = state.facts;
  if (name == "video" || name == "audio" || name == "events") {
    if (level < AccessLevel::kGuest) return Refused(Refusal::kDenied);
    if (name == "events") return Live(StreamKind::kEvents, 0);
    // Channel 0 is the multi-channel view of a DVR; a camera has only its own.
    std::optional<int> channel = Channel(query, 0, facts.channels);
    if (!channel) return NoSuchStream();
    if (facts.kind == DeviceKind::kCamera) channel = 1;
    if (name == "video") return Live(StreamKind::kVideo, *channel);
    if (!facts.audio) return NoSuchStream();
    return Live(StreamKind::kAudio, std::max(*channel, 1));
  }
  return NoSuchStream();
}

}  // namespace dvrsim
