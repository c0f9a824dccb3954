// libavcodec picture decoding.
#include "engine/src/media/video_decoder.h"

extern "C" {
#include <libavcodec/codec_desc.h>
}

namespace dvrengine {

// Runs one libavcodec decoder: both ways of opening go through OpenWith, then packets go in with
// Send and pictures come out through Receive. One packet need not give exactly one picture, so a
// caller calls Receive until it returns null.
bool VideoDecoder::Open(const AVCodecParameters& parameters) { return OpenWith(parameters, 0); }

bool VideoDecoder::OpenForRecording(AVCodecID codec) {
  // Allocated, so that every field the codec does not fix has its default.
  AVCodecParameters* parameters = avcodec_parameters_alloc();
  if (parameters == nullptr) return false;
  parameters->codec_type = AVMEDIA_TYPE_VIDEO;
  parameters->codec_id = codec;
  const bool opened = OpenWith(*parameters, AV_CODEC_FLAG_LOW_DELAY);
  avcodec_parameters_free(&parameters);
  return opened;
}

bool VideoDecoder::OpenWith(const AVCodecParameters& parameters, int flags) {
  // Dropped first, so a failed reopening leaves the decoder closed instead of still set up for the
  // old stream.
  context_.reset();
  const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
  if (codec == nullptr) return false;
  CodecContextHandle context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), &parameters) < 0) return false;
  // One session, one thread: sixteen sessions already keep the cores busy.
  context->thread_count = 1;
  context->flags |= flags;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  // Made before context_ is stored, so that frame_ exists whenever context_ is set; Receive relies
  // on this.
  frame_.reset(av_frame_alloc());
  if (!frame_) return false;
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id);
  intraOnly_ = descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
  context_ = std::move(context);
  return true;
}

bool VideoDecoder::Send(const AVPacket& packet) {
  return context_ && avcodec_send_packet(context_.get(), &packet) >= 0;
}

const AVFrame* VideoDecoder::Receive() {
  if (!context_) return nullptr;
  av_frame_unref(frame_.get());
  // Null covers a decoder that needs more input as well as a decoding error.
  return avcodec_receive_frame(context_.get(), frame_.get()) >= 0 ? frame_.get() : nullptr;
}

void VideoDecoder::Flush() {
  if (context_) avcodec_flush_buffers(context_.get());
}

}  // namespace dvrengine
