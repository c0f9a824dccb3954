// The body of a session's receiving thread: it opens the session's streams
// (pictures with libavformat; sound and event notices with libcurl, all on
// this one thread), hands everything to the library as it arrives, and ends
// at a stop or at the first loss, which it reports once.
#pragma once

#include "engine/src/live/callback_table.h"
#include "engine/src/live/engine_options.h"
#include "engine/src/live/session_control.h"
#include "engine/src/live/session_setup.h"

namespace dvrengine {

void RunSessionReceiver(const SessionSetup& setup, const EngineOptions& options, const CallbackTable& callbacks,
                        SessionControl& control, SessionStats& stats);

// The URL of the picture stream of channel: the host's stand-in for the
// device when it set one, else the device's own stream.
std::string PictureStreamUrl(const SessionSetup& setup, const EngineOptions& options, int channel, bool* deviceStream);

}  // namespace dvrengine
