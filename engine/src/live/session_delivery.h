// Everything a session hands to the live library, built into the records the
// library reads and called back on the session's receiving thread, with no
// engine lock held: pictures, recording data, sound, event notices, losses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dvr/onwatch.h"
#include "engine/src/live/callback_table.h"
#include "engine/src/live/session_control.h"
#include "engine/src/live/session_setup.h"
#include "engine/src/live/stamp_clock.h"
#include "engine/src/media/frame_record.h"
#include "engine/src/media/mulaw_decoder.h"
#include "engine/src/media/picture_converter.h"

namespace dvrengine {

class SessionDelivery {
 public:
  SessionDelivery(const SessionSetup& setup, const CallbackTable& callbacks, const SessionControl& control,
                  SessionStats& stats);

  // The recording data of a compressed picture of channel (the channel it
  // was read on, which a switch may have changed since). codec:
  // DVR_MEDIA_CODEC_...; prefix goes before the payload (parameter sets of
  // an H.264 key frame).
  void PictureData(int channel, uint8_t codec, bool keyFrame, const std::optional<SYSTEMTIME>& deviceTime,
                   std::span<const uint8_t> prefix, std::span<const uint8_t> payload);
  // A decoded picture of channel, converted to the session's pixel format.
  void Picture(int channel, const AVFrame& frame, const std::optional<SYSTEMTIME>& deviceTime, size_t compressedBytes);
  // A block of mu-law sound of channel: recording data always, PCM while the
  // mode has sound.
  void Sound(int channel, std::span<const uint8_t> mulaw);
  void EventNotice(const std::string& text);
  // Reported once per connection; later calls do nothing.
  void Loss(long code);

 private:
  void Bits(const DvrMediaFrameHeader& header, std::span<const uint8_t> record, uint8_t dataKind,
            const std::string& deviceTimeText);
  uint8_t StreamKind() const;

  const SessionSetup& setup_;
  const CallbackTable& callbacks_;
  const SessionControl& control_;
  SessionStats& stats_;
  AVPixelFormat pixelFormat_;
  PictureConverter converter_;
  FrameRecordBuilder records_;
  MulawDecoder mulaw_;
  StampClock stamps_;
  int32_t picturesDecoded_ = 0;
  bool lossReported_ = false;
};

}  // namespace dvrengine
