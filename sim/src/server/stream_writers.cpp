/*
 * Three loops that each push one kind of live data into a sink until the ticket says to end or the
 * sink reports the client gone. Waits are kept short, because ShouldEnd is looked at only between
 * them.
 */
#include "sim/src/server/stream_writers.h"

#include <thread>

#include "sim/src/media/mulaw_tone.h"

namespace dvrsim {

namespace {
// How often a writer with nothing to send looks whether it should end.
constexpr std::chrono::milliseconds kLook{50};
// An event stream with nothing to say sends a line feed this often.
constexpr std::chrono::seconds kKeepAlive{2};
}  // namespace

std::string VideoPart(const EncodedPicture& picture) {
  // Content-Length counts the JPEG alone, not the line end that follows it.
  std::string part = "--dvrframe\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                     std::to_string(picture.jpeg.size()) + "\r\nX-Device-Time: " + picture.stamp + "\r\n\r\n";
  part += picture.jpeg;
  part += "\r\n";
  return part;
}

void WriteVideo(StreamTicket& ticket, MediaHub& media, int channel, const StreamSink& sink) {
  ChannelFeed::Watch watch(media.Feed(channel));
  uint64_t last = 0;
  while (!ticket.ShouldEnd()) {
    // Asks for a picture other than the last one sent; no picture within kLook just leads to
    // another look at the ticket.
    std::shared_ptr<const EncodedPicture> picture = watch.Next(last, kLook);
    if (!picture) continue;
    last = picture->number;
    if (!sink(VideoPart(*picture))) return;
  }
}

void WriteAudio(StreamTicket& ticket, int channel, const StreamSink& sink) {
  ToneGenerator tone(channel);
  auto due = std::chrono::steady_clock::now();
  while (!ticket.ShouldEnd()) {
    if (!sink(tone.NextBlock())) return;
    // The due time advances from itself, not from the present, so time spent writing does not add
    // up to drift.
    due += std::chrono::milliseconds(kAudioBlockBytes * 1000 / kAudioRate);
    std::this_thread::sleep_until(due);
  }
}

void WriteEvents(StreamTicket& ticket, EventBus& events, const StreamSink& sink) {
  // Starting at the latest event keeps older ones out of a new stream.
  uint64_t after = events.Latest();
  auto quietSince = std::chrono::steady_clock::now();
  while (!ticket.ShouldEnd()) {
    if (std::optional<std::string> block = events.Next(after, kLook)) {
      if (!sink(*block + "\n")) return;
      quietSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - quietSince >= kKeepAlive) {
      // Besides keeping the connection alive, this write is how a quiet stream learns that its
      // client has left.
      if (!sink("\n")) return;
      quietSince = std::chrono::steady_clock::now();
    }
  }
}

}  // namespace dvrsim
