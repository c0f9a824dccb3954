// Writers of the live streams onto a connection: MJPEG parts, mu-law blocks
// and event notices, each until the client leaves, the admin path drops the
// streams, or the server stops.
#pragma once

#include <functional>
#include <string_view>

#include "sim/src/device/device.h"
#include "sim/src/media/media_hub.h"

namespace dvrsim {

// Writes bytes to the connection; false once the client is gone.
using StreamSink = std::function<bool(std::string_view bytes)>;

inline constexpr std::string_view kVideoContentType = "multipart/x-mixed-replace; boundary=dvrframe";

void WriteVideo(StreamTicket& ticket, MediaHub& media, int channel, const StreamSink& sink);
void WriteAudio(StreamTicket& ticket, int channel, const StreamSink& sink);
void WriteEvents(StreamTicket& ticket, EventBus& events, const StreamSink& sink);

// The part of one picture: its headers, the JPEG and the line end after it.
std::string VideoPart(const EncodedPicture& picture);

}  // namespace dvrsim
