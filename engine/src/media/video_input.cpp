// Opening and reading live picture streams with libavformat.
#include "engine/src/media/video_input.h"

#include <string_view>

namespace dvrengine {

namespace {

// Opens a live stream with libavformat, picks its first video stream with a known codec and hands
// out only that stream's packets. Open must succeed before ReadVideoPacket can deliver any. While
// libavformat blocks it calls Interrupt, through which the caller's function can end a stalled
// open or read.
struct Dictionary {
  AVDictionary* entries = nullptr;
  ~Dictionary() { av_dict_free(&entries); }
  void Set(const char* key, const std::string& value) { av_dict_set(&entries, key, value.c_str(), 0); }
};

int FindVideo(AVFormatContext* context) {
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVCodecParameters* p = context->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->codec_id != AV_CODEC_ID_NONE) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

VideoInput::~VideoInput() { avformat_close_input(&context_); }

int VideoInput::Interrupt(void* self) {
  auto* input = static_cast<VideoInput*>(self);
  return input->interrupt_ && input->interrupt_() ? 1 : 0;
}

bool VideoInput::Open(const VideoSource& source, std::function<bool()> interrupt) {
  EnsureFfmpegNetwork();
  avformat_close_input(&context_);
  interrupt_ = std::move(interrupt);
  // Allocated here because the interrupt callback must be in place before avformat_open_input
  // starts to block.
  context_ = avformat_alloc_context();
  if (context_ == nullptr) return false;
  // The context keeps this pointer, so the object must stay at the same address while the input is
  // open.
  context_->interrupt_callback = {&VideoInput::Interrupt, this};
  // A live picture is wanted now, not after a buffer has filled.
  context_->flags |= AVFMT_FLAG_NOBUFFER;

  Dictionary options;
  // The timeout options take microseconds: 5000 ms becomes 5000000.
  const std::string stallUs = std::to_string(source.stallMs * 1000);
  const bool rtsp = std::string_view(source.url).starts_with("rtsp://");
  if (rtsp) {
    options.Set("rtsp_transport", "tcp");
    options.Set("timeout", stallUs);
  } else {
    options.Set("rw_timeout", stallUs);
    if (!source.authorization.empty()) options.Set("headers", "Authorization: " + source.authorization + "\r\n");
  }
  // With a null format libavformat works out the container itself.
  const AVInputFormat* format = source.deviceStream ? av_find_input_format("mpjpeg") : nullptr;
  // On failure libavformat frees the context and clears the pointer.
  if (avformat_open_input(&context_, source.url.c_str(), format, &options.entries) < 0) return false;
  videoIndex_ = FindVideo(context_);
  // Probing reads packets and delays the first picture, so it runs only when opening alone showed
  // no video codec.
  if (videoIndex_ < 0) {
    // A container that names its codecs only in its packets.
    if (avformat_find_stream_info(context_, nullptr) < 0) return false;
    videoIndex_ = FindVideo(context_);
  }
  return videoIndex_ >= 0;
}

int VideoInput::ReadVideoPacket(AVPacket* packet) {
  if (context_ == nullptr) return AVERROR(EINVAL);
  for (;;) {
    const int result = av_read_frame(context_, packet);
    if (result < 0) return result;
    if (packet->stream_index == videoIndex_) return 0;
    // The packet's reference must be dropped before the next read fills it again. After a return
    // of 0 the caller has to unref it.
    av_packet_unref(packet);
  }
}

const AVCodecParameters* VideoInput::parameters() const {
  return context_ != nullptr && videoIndex_ >= 0 ? context_->streams[videoIndex_]->codecpar : nullptr;
}

}  // namespace dvrengine
