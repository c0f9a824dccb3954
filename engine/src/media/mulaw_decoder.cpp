// libavcodec's mu-law decoder.
#include "engine/src/media/mulaw_decoder.h"

#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace dvrengine {

// Sends each mu-law block through libavcodec and gathers the samples in pcm_, which the returned
// span points into. The constructor stores context_ only once the codec has opened, so after a
// failed set-up Decode returns an empty span.
MulawDecoder::MulawDecoder() : packet_(av_packet_alloc()), frame_(av_frame_alloc()) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PCM_MULAW);
  if (codec == nullptr) return;
  CodecContextHandle context(avcodec_alloc_context3(codec));
  if (!context) return;
  context->sample_rate = 8000;
  av_channel_layout_default(&context->ch_layout, 1);
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return;
  context_ = std::move(context);
}

std::span<const uint8_t> MulawDecoder::Decode(std::span<const uint8_t> mulaw) {
  pcm_.clear();
  if (!context_ || !packet_ || !frame_ || mulaw.empty()) return {};
  // libavcodec may read past the end of its input, so the bytes go into a packet buffer with
  // padding.
  if (av_new_packet(packet_.get(), static_cast<int>(mulaw.size())) < 0) return {};
  std::memcpy(packet_->data, mulaw.data(), mulaw.size());
  const int sent = avcodec_send_packet(context_.get(), packet_.get());
  av_packet_unref(packet_.get());
  if (sent < 0) return {};
  while (avcodec_receive_frame(context_.get(), frame_.get()) >= 0) {
    if (frame_->format == AV_SAMPLE_FMT_S16) {
      // 160 mono samples make 320 bytes.
      const size_t bytes = static_cast<size_t>(frame_->nb_samples) * 2;
      const uint8_t* samples = frame_->data[0];
      pcm_.insert(pcm_.end(), samples, samples + bytes);
    }
    av_frame_unref(frame_.get());
  }
  return pcm_;
}

}  // namespace dvrengine
