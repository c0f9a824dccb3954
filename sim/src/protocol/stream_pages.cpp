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

// A file of a recording: its data file or index (part=K[&index=1]), or its
// group file (group=1). The name must be one of the device's recordings, so
// no request names a file of its own choosing.
Answer Recording(const DeviceState& state, AccessLevel level, const Query& query) {
  if (level < AccessLevel::kSupervisor) return Refused(Refusal::kDenied);
  std::optional<std::string_view> name = query.Find("name");
  const RecordingEntry* recording = nullptr;
  for (const RecordingEntry& entry : state.recordings) {
    if (name && entry.name == *name) recording = &entry;
  }
  if (!recording) return NoSuchStream();
  RecordingFetch fetch{*recording};
  if (query.Find("group") == "1") {
    fetch.file = RecordingFile::kGroup;
  } else {
    std::optional<std::string_view> part = query.Find("part");
    std::optional<int> number = part ? ParseIntIn(*part, 0, recording->parts - 1) : std::nullopt;
    if (!number) return NoSuchStream();
    fetch.part = *number;
    fetch.file = query.Find("index") == "1" ? RecordingFile::kIndex : RecordingFile::kData;
  }
  // A full disk refuses the next file asked for, so that a download under way ends there.
  if (state.diskFull) {
    Answer full;
    full.httpStatus = 507;
    full.body = "-1\nDisk full\n";
    return full;
  }
  Answer answer;
  answer.contentType = "application/octet-stream";
  answer.fetch = fetch;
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
  if (name == "recording") return Recording(state, level, query);
  return NoSuchStream();
}

}  // namespace dvrsim
