// Owning handles for the FFmpeg objects the engine keeps.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace dvrengine {

// Gives each FFmpeg object a unique_ptr whose deleter calls the matching free function, so that it
// is released on every return path; a null handle never reaches its deleter.
struct CodecContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using CodecContextHandle = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FrameHandle = std::unique_ptr<AVFrame, FrameDeleter>;

// Frees the packet with the handle; between reads the receiver must still unref the data itself.
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketHandle = std::unique_ptr<AVPacket, PacketDeleter>;

// sws_freeContext takes the context itself, not the address of the pointer as the other three do.
struct SwsDeleter {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using SwsHandle = std::unique_ptr<SwsContext, SwsDeleter>;

// Runs avformat_network_init once per process.
void EnsureFfmpegNetwork();

}  // namespace dvrengine
