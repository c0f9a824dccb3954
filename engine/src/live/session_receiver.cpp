// The receiving thread of a session.
#include "engine/src/live/session_receiver.h"

#include <chrono>
#include <optional>
#include <vector>

#include "dvr/engine.h"
#include "engine/src/live/event_notices.h"
#include "engine/src/live/session_delivery.h"
#include "engine/src/media/h264_parameter_sets.h"
#include "engine/src/media/jpeg_comment.h"
#include "engine/src/media/video_decoder.h"
#include "engine/src/media/video_input.h"
#include "engine/src/net/http_client.h"
#include "engine/src/net/stream_transfers.h"
#include "engine/src/util/thread_cpu_clock.h"

namespace dvrengine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kSoundBlock = 320;                            // 40 ms of mu-law
constexpr auto kServiceInterval = std::chrono::milliseconds(5);  // while libavformat waits
constexpr long kIdleWaitMs = 200;

std::optional<uint8_t> RecordingCodec(AVCodecID codec) {
  if (codec == AV_CODEC_ID_MJPEG) return DVR_MEDIA_CODEC_MJPEG;
  if (codec == AV_CODEC_ID_H264) return DVR_MEDIA_CODEC_H264;
  return std::nullopt;
}

class Receiver {
 public:
  Receiver(const SessionSetup& setup, const EngineOptions& options, const CallbackTable& callbacks,
           SessionControl& control, SessionStats& stats)
      : setup_(setup),
        options_(options),
        control_(control),
        stats_(stats),
        timeouts_(options.timeouts()),
        delivery_(setup, callbacks, control, stats) {}

  void Run() {
    control_.AttachTransfers(&transfers_);
    StartTransfers();
    if (setup_.statusOnly) {
      while (!control_.stopping()) {
        if (!Service(kIdleWaitMs)) {
          Lost(DVR_ENGINE_LOST);
          break;
        }
      }
    } else {
      RunPictures();
    }
    control_.AttachTransfers(nullptr);
    stats_.threadNs.store(ThreadCpuNs(), std::memory_order_relaxed);
  }

 private:
  void StartTransfers() {
    transfersOk_ = transfers_.Add(setup_.BaseUrl() + "/stream/events", setup_.credentials, timeouts_, 0,
                                  [this](std::span<const uint8_t> bytes) {
                                    for (std::string& notice : notices_.Feed(bytes)) pendingNotices_.push_back(std::move(notice));
                                  })
                       .has_value();
    if (transfersOk_ && !setup_.statusOnly && setup_.HasSound()) StartSound(setup_.channel);
  }

  void StartSound(int channel) {
    const std::string url = setup_.BaseUrl() + "/stream/audio?channel=" + std::to_string(channel);
    soundStream_ = transfers_.Add(url, setup_.credentials, timeouts_, timeouts_.requestMs,
                                  [this](std::span<const uint8_t> bytes) {
                                    sound_.insert(sound_.end(), bytes.begin(), bytes.end());
                                  });
    soundChannel_ = channel;
    if (!soundStream_) transfersOk_ = false;
  }

  // The sound is of the channel shown: after a switch the old channel's sound
  // stream ends and the new one's starts, here on the receiving thread before
  // anything more is delivered, so that no sound of the old channel follows
  // the switch. The old channel's bytes short of a whole block go with its
  // stream; they would otherwise begin the new channel's first block.
  void FollowChannelWithSound() {
    const int channel = control_.channel();
    if (!soundStream_ || channel == soundChannel_) return;
    transfers_.Remove(*soundStream_);
    soundStream_.reset();
    sound_.clear();
    StartSound(channel);
  }

  // Moves traffic of the libcurl streams and delivers what completed. false
  // once one of them has ended.
  bool Service(long waitMs) {
    lastService_ = Clock::now();
    if (transfersOk_) FollowChannelWithSound();
    if (transfersOk_) transfersOk_ = transfers_.Run(waitMs);
    for (const std::string& notice : pendingNotices_) {
      if (control_.stopping()) break;
      delivery_.EventNotice(notice);
    }
    pendingNotices_.clear();
    size_t used = 0;
    for (; used + kSoundBlock <= sound_.size() && !control_.stopping(); used += kSoundBlock) {
      delivery_.Sound(soundChannel_, std::span<const uint8_t>(sound_.data() + used, kSoundBlock));
    }
    sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(used));
    return transfersOk_;
  }

  // Asked by libavformat while it waits: keeps the other streams moving.
  bool Interrupted(int channel) {
    if (control_.stopping() || control_.channel() != channel) return true;
    if (Clock::now() - lastService_ >= kServiceInterval && !Service(0)) return true;
    return false;
  }

  void RunPictures() {
    PacketHandle packet(av_packet_alloc());
    if (!packet) return Lost(DVR_ENGINE_LOST);
    while (!control_.stopping()) {
      const int channel = control_.channel();
      VideoSource source;
      source.url = PictureStreamUrl(setup_, options_, channel, &source.deviceStream);
      source.authorization = source.deviceStream ? BasicAuthorization(setup_.credentials) : std::string();
      source.stallMs = timeouts_.requestMs;
      VideoInput input;
      const bool opened = input.Open(source, [this, channel] { return Interrupted(channel); });
      if (control_.stopping()) return;
      if (control_.channel() != channel) continue;  // switched while opening
      VideoDecoder decoder;
      if (!opened || input.parameters() == nullptr || !decoder.Open(*input.parameters()) || !transfersOk_) {
        return Lost(LossCode(channel));
      }
      const AVCodecParameters parameters = *input.parameters();
      bool needKey = !decoder.IntraOnly();
      for (;;) {
        const int read = input.ReadVideoPacket(packet.get());
        if (control_.stopping()) return;
        if (control_.channel() != channel) {
          // A picture of the old channel read as the switch came is not
          // shown; its buffer goes back before the packet is read into again.
          av_packet_unref(packet.get());
          break;
        }
        if (read < 0 || !transfersOk_) return Lost(transfersOk_ ? LossCode(channel) : DVR_ENGINE_LOST);
        HandlePacket(channel, *packet, parameters, decoder, needKey);
        av_packet_unref(packet.get());
        stats_.threadNs.store(ThreadCpuNs(), std::memory_order_relaxed);
        if (Clock::now() - lastService_ >= kServiceInterval && !Service(0)) return Lost(DVR_ENGINE_LOST);
      }
    }
  }

  void HandlePacket(int channel, const AVPacket& packet, const AVCodecParameters& parameters, VideoDecoder& decoder,
                    bool& needKey) {
    const std::span<const uint8_t> data(packet.data, static_cast<size_t>(packet.size));
    const bool key = (packet.flags & AV_PKT_FLAG_KEY) != 0 || decoder.IntraOnly();
    const std::optional<SYSTEMTIME> deviceTime =
        parameters.codec_id == AV_CODEC_ID_MJPEG ? JpegDeviceTime(data) : std::nullopt;
    if (std::optional<uint8_t> codec = RecordingCodec(parameters.codec_id)) {
      std::span<const uint8_t> prefix;
      const std::span<const uint8_t> extra(parameters.extradata, static_cast<size_t>(parameters.extradata_size));
      if (*codec == DVR_MEDIA_CODEC_H264 && key && IsAnnexB(extra) && !HasSequenceParameterSet(data)) prefix = extra;
      delivery_.PictureData(channel, *codec, key, deviceTime, prefix, data);
    }
    if (control_.displayMode() == 0) {
      // Hidden: nothing is decoded; a stream with a reference chain starts
      // again at its next key frame.
      needKey = !decoder.IntraOnly();
      return;
    }
    if (needKey) {
      if (!key) return;
      decoder.Flush();
      needKey = false;
    }
    {
      CpuSpan span(stats_.decodeNs);
      if (!decoder.Send(packet)) return;
    }
    for (;;) {
      const AVFrame* frame = nullptr;
      {
        CpuSpan span(stats_.decodeNs);
        frame = decoder.Receive();
      }
      if (frame == nullptr || control_.stopping()) break;
      delivery_.Picture(channel, *frame, deviceTime, data.size());
    }
  }

  // A picture stream that failed: the channel may have gone from the device.
  long LossCode(int channel) {
    if (channel < 1) return DVR_ENGINE_LOST;
    HttpClient client;
    std::string body;
    HttpResult result = client.GetText(setup_.BaseUrl() + std::string(kConnectFactsPath), setup_.credentials, body,
                                       64 * 1024, timeouts_);
    if (result.outcome != HttpResult::kAnswered) return DVR_ENGINE_LOST;
    std::optional<ConnectFacts> facts = ParseConnectFacts(body);
    return facts && channel > facts->channels ? DVR_ENGINE_CHANNEL_GONE : DVR_ENGINE_LOST;
  }

  void Lost(long code) {
    if (!control_.stopping()) delivery_.Loss(code);
  }

  const SessionSetup& setup_;
  const EngineOptions& options_;
  SessionControl& control_;
  SessionStats& stats_;
  const Timeouts timeouts_;
  SessionDelivery delivery_;
  StreamTransfers transfers_;
  bool transfersOk_ = true;
  EventNoticeReader notices_;
  std::vector<std::string> pendingNotices_;
  std::optional<StreamTransfers::StreamId> soundStream_;  // none without sound
  int soundChannel_ = 0;       // the channel soundStream_ and sound_ are of
  std::vector<uint8_t> sound_;  // received, not yet delivered as a whole block
  Clock::time_point lastService_ = Clock::now();
};

}  // namespace

std::string PictureStreamUrl(const SessionSetup& setup, const EngineOptions& options, int channel, bool* deviceStream) {
  if (std::optional<std::string> url = options.StreamUrl(setup.address, setup.port, channel)) {
    *deviceStream = false;
    return *url;
  }
  *deviceStream = true;
  return setup.BaseUrl() + "/stream/video?channel=" + std::to_string(channel);
}

void RunSessionReceiver(const SessionSetup& setup, const EngineOptions& options, const CallbackTable& callbacks,
                        SessionControl& control, SessionStats& stats) {
  Receiver receiver(setup, options, callbacks, control, stats);
  receiver.Run();
}

}  // namespace dvrengine
