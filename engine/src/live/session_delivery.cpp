// Building the live library's records and calling it back.
#include "engine/src/live/session_delivery.h"

#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "dvr/engine.h"
#include "engine/src/media/pcm_packet.h"
#include "engine/src/media/pixel_formats.h"
#include "engine/src/util/bounded_text.h"
#include "engine/src/util/device_time.h"
#include "engine/src/util/record_address.h"
#include "engine/src/util/thread_cpu_clock.h"

namespace dvrengine {

namespace {

// Turns pictures, sound and notices into host callbacks, each handed the address of a record or
// text. Compressed pictures and sound are stamped, built into a frame record and passed to Bits;
// decoded pictures go through converter_ instead. Recording data points into the buffer of
// records_, which the next Build overwrites, so the host can rely on it only during the call. The
// buffers and the plain members have no lock, so one thread must make all the calls.
constexpr size_t kSoundPcmBytes = 640;  // 40 ms of 8000 Hz mono 16-bit

// The PC's local time, for pictures that carry no device time.
SYSTEMTIME LocalNow() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm parts{};
  localtime_r(&now.tv_sec, &parts);
  SYSTEMTIME t{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become year 2024, month 1.
  t.wYear = static_cast<WORD>(parts.tm_year + 1900);
  t.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  t.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  t.wDay = static_cast<WORD>(parts.tm_mday);
  t.wHour = static_cast<WORD>(parts.tm_hour);
  t.wMinute = static_cast<WORD>(parts.tm_min);
  t.wSecond = static_cast<WORD>(parts.tm_sec);
  t.wMilliseconds = static_cast<WORD>(now.tv_usec / 1000);
  return t;
}


}  // namespace

// Keeps references to all four arguments, which must outlive this object. A pixel format that
// PixelFormatOf does not know becomes BGR24.
SessionDelivery::SessionDelivery(const SessionSetup& setup, const CallbackTable& callbacks,
                                 const SessionControl& control, SessionStats& stats)
    : setup_(setup),
      callbacks_(callbacks),
      control_(control),
      stats_(stats),
      pixelFormat_(PixelFormatOf(setup.pixelFormat).value_or(AV_PIX_FMT_BGR24)) {}

uint8_t SessionDelivery::StreamKind() const {
  return setup_.HasSound() ? DVR_STREAM_KIND_MJPEG_AUDIO : DVR_STREAM_KIND_MJPEG;
}

void SessionDelivery::Bits(const DvrMediaFrameHeader& header, std::span<const uint8_t> record, uint8_t dataKind,
                           const std::string& deviceTimeText) {
  DvrLiveCallbacks callbacks = callbacks_.Get();
  if (callbacks.getBits == nullptr || record.empty()) return;
  DvrLiveBits bits{};
  bits.recordingData = record.data();
  bits.dataKind = dataKind;
  bits.signalPresent = 1;
  if (dataKind == DVR_BITS_VIDEO) {
    uint8_t kind = StreamKind();
    // StreamKind gives only the two MJPEG kinds; for H.264 each is swapped for its counterpart, so
    // the sound half of the answer is kept.
    if (header.codec == DVR_MEDIA_CODEC_H264) kind = kind == DVR_STREAM_KIND_MJPEG ? DVR_STREAM_KIND_H264 : DVR_STREAM_KIND_H264_AUDIO;
    bits.recordingStateA = kind;
    bits.recordingStateB = static_cast<uint8_t>(header.channel);
  }
  CopyToField(bits.infoText, deviceTimeText);
  callbacks.getBits(static_cast<unsigned char>(setup_.number), RecordAddress(&bits), 0);
  SessionStats::Add(stats_.bitsDelivered);
}

// Build answers with an empty record when the data is empty or too long, and then nothing is
// delivered or counted.
void SessionDelivery::PictureData(int channel, uint8_t codec, bool keyFrame, const std::optional<SYSTEMTIME>& deviceTime,
                                  std::span<const uint8_t> prefix, std::span<const uint8_t> payload) {
  FrameFacts facts;
  facts.kind = DVR_MEDIA_KIND_VIDEO;
  facts.codec = codec;
  facts.keyFrame = keyFrame;
  facts.stampMs = stamps_.Stamp(deviceTime);
  facts.channel = static_cast<uint16_t>(channel);
  std::span<const uint8_t> record = records_.Build(facts, prefix, payload);
  if (record.empty()) return;
  DvrMediaFrameHeader header{};
  std::memcpy(&header, record.data(), sizeof header);
  // Without a device time the text shows the PC's local time, while the stamp above came from the
  // steady clock.
  Bits(header, record, DVR_BITS_VIDEO, FormatDeviceTime(deviceTime.value_or(LocalNow())));
}

void SessionDelivery::Picture(int channel, const AVFrame& frame, const std::optional<SYSTEMTIME>& deviceTime,
                              size_t compressedBytes) {
  // Counted before the conversion, so this figure runs ahead of picturesDelivered when a
  // conversion fails or the host has set no image callback.
  SessionStats::Add(stats_.picturesDecoded);
  ++picturesDecoded_;
  {
    // The inner scope ends the span here, which keeps the callback's time out of convertNs.
    CpuSpan span(stats_.convertNs);
    if (!converter_.Convert(frame, pixelFormat_)) return;
  }
  DvrLiveCallbacks callbacks = callbacks_.Get();
  if (callbacks.getRawImage == nullptr) return;
  DvrLiveImage image{};
  image.pixels = converter_.picture().data();
  image.width = frame.width;
  image.height = frame.height;
  image.valueA = picturesDecoded_;
  image.valueB = setup_.facts.rate;
  image.valueC = static_cast<int32_t>(compressedBytes);
  image.timeStampValid = 1;
  image.line625 = setup_.facts.rate == 25 ? 1 : 0;
  image.timeStamp = deviceTime.value_or(LocalNow());
  // Bit 0x40 is set in every case, 0x80 only for channel 0, and the low five bits hold the
  // channel: 0 gives 0xC0, 5 gives 0x45, 16 gives 0x50.
  image.dvrStatus = 0x40 | (channel == 0 ? 0x80 : 0) | (channel & 0x1F);
  image.viewValue = channel;
  image.viewKind = 0;
  {
    CpuSpan span(stats_.callbackNs);
    callbacks.getRawImage(static_cast<unsigned char>(setup_.number), RecordAddress(&image), 0);
  }
  SessionStats::Add(stats_.picturesDelivered);
}

void SessionDelivery::Sound(int channel, std::span<const uint8_t> mulaw) {
  FrameFacts facts;
  facts.kind = DVR_MEDIA_KIND_AUDIO;
  facts.codec = DVR_MEDIA_CODEC_MULAW;
  // Each mu-law byte decodes without the ones before it, so any block can be a starting point.
  facts.keyFrame = true;
  facts.stampMs = stamps_.Stamp(std::nullopt);
  facts.channel = static_cast<uint16_t>(channel);
  std::span<const uint8_t> record = records_.Build(facts, {}, mulaw);
  if (!record.empty()) {
    DvrMediaFrameHeader header{};
    std::memcpy(&header, record.data(), sizeof header);
    Bits(header, record, DVR_BITS_AUDIO, FormatDeviceTime(LocalNow()));
  }
  // The recording data has already gone out above; the mode and the setup hold back only the PCM.
  if (control_.displayMode() != 3 || !setup_.audioWanted) return;
  DvrLiveCallbacks callbacks = callbacks_.Get();
  if (callbacks.getRawAudio == nullptr) return;
  // Mu-law has one byte per sample, so the receiver's 320-byte block makes 320 samples, or 640
  // bytes of 16-bit PCM.
  std::optional<DvrLiveAudioPacket> packet = PcmPacket(mulaw_.Decode(mulaw));
  if (!packet) return;
  static_assert(kSoundPcmBytes == 640);
  callbacks.getRawAudio(static_cast<unsigned char>(setup_.number), RecordAddress(&*packet), 0);
  SessionStats::Add(stats_.audioDelivered);
}

// The host gets the address of the caller's own characters, so text must stay unchanged until the
// callback returns.
void SessionDelivery::EventNotice(const std::string& text) {
  DvrLiveCallbacks callbacks = callbacks_.Get();
  if (callbacks.getCallError == nullptr) return;
  callbacks.getCallError(setup_.number, DVR_ENGINE_EVENT_NOTICE, RecordAddress(text.c_str()), 0);
  SessionStats::Add(stats_.eventsDelivered);
}

void SessionDelivery::Loss(long code) {
  if (lossReported_) return;
  // Set even when no callback is there to hear of it, so a loss is counted once at most.
  lossReported_ = true;
  SessionStats::Add(stats_.losses);
  DvrLiveCallbacks callbacks = callbacks_.Get();
  if (callbacks.getCallError != nullptr) callbacks.getCallError(setup_.number, code, 0, 0);
}

}  // namespace dvrengine
