// Encoding test pictures with libavcodec's JPEG encoder.
#include "engine/tests/support/jpeg_pictures.h"

#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace dvrengine::testing {

// Encodes a single flat picture by filling the Y, Cb and Cr planes and running one frame through a
// fresh MJPEG encoder. The packet is copied into a vector before the libavcodec objects are freed.
// WithDeviceTime works on the finished bytes alone, so one encoded picture can serve for many
// times.
std::vector<uint8_t> EncodePlainJpeg(int width, int height, uint8_t y, uint8_t cb, uint8_t cr) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->width = width;
  context->height = height;
  context->pix_fmt = AV_PIX_FMT_YUVJ420P;
  context->time_base = {1, 25};
  if (avcodec_open2(context, codec, nullptr) < 0) throw std::runtime_error("no JPEG encoder");
  AVFrame* frame = av_frame_alloc();
  frame->format = context->pix_fmt;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame, 0);
  for (int row = 0; row < height; ++row) std::memset(frame->data[0] + row * frame->linesize[0], y, width);
  // Chroma is halved both ways and rounded up, so a width of 5 has 3 samples per row. Rows are
  // linesize apart, which may exceed the width.
  for (int row = 0; row < (height + 1) / 2; ++row) {
    std::memset(frame->data[1] + row * frame->linesize[1], cb, (width + 1) / 2);
    std::memset(frame->data[2] + row * frame->linesize[2], cr, (width + 1) / 2);
  }
  AVPacket* packet = av_packet_alloc();
  std::vector<uint8_t> jpeg;
  if (avcodec_send_frame(context, frame) >= 0 && avcodec_receive_packet(context, packet) >= 0) {
    jpeg.assign(packet->data, packet->data + packet->size);
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
  if (jpeg.empty()) throw std::runtime_error("JPEG encoding failed");
  return jpeg;
}

std::vector<uint8_t> WithDeviceTime(const std::vector<uint8_t>& jpeg, const std::string& deviceTime) {
  const std::string text = "devtime=" + deviceTime;
  // The segment length counts its own two bytes but not the marker. A 19-character time makes 27
  // characters of text and a length of 29, stored high byte first as 00 1D.
  const size_t length = text.size() + 2;
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.push_back(0xFF);
  out.push_back(0xFE);
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(static_cast<uint8_t>(length & 0xFF));
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace dvrengine::testing
