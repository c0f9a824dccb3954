// Encoding and reading numbered pictures with libavcodec.
#include "engine/tests/support/numbered_pictures.h"

#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "dvr/recording_media.h"

namespace dvrengine::testing {

namespace {

// Hides a 16-bit number in a picture as a 4 by 4 grid of bright and dark squares, one bit each,
// and reads it back from decoded pixels. Large flat squares survive lossy coding, so a playback
// test can tell which picture it was given. PictureEncoder keeps one codec context across calls,
// so H.264 pictures depend on those encoded before them and must be decoded in order. The reader
// needs no state and shares only the grid's layout with the encoder.
constexpr int kGrid = 4;
constexpr int kSquare = kNumberedSide / kGrid;

}  // namespace

struct PictureEncoder::State {
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int64_t pts = 0;
  // Also runs when the PictureEncoder constructor throws, because the state member is already
  // complete. The libav free functions accept members that are still null.
  ~State() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
};

PictureEncoder::PictureEncoder(uint8_t codec, int keyEvery) : state_(std::make_unique<State>()) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are no test output
  const bool h264 = codec == DVR_MEDIA_CODEC_H264;
  const AVCodec* encoder = h264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (encoder == nullptr) throw std::runtime_error("no encoder");
  AVCodecContext* c = state_->context = avcodec_alloc_context3(encoder);
  c->width = kNumberedSide;
  c->height = kNumberedSide;
  c->pix_fmt = h264 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUVJ420P;
  c->time_base = {1, 25};
  if (h264) {
    c->gop_size = keyEvery;
    // Without B-frames, and with zerolatency below, each picture sent yields its packet at once,
    // which Encode relies on.
    c->max_b_frames = 0;
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    // A key frame exactly every keyEvery pictures, none between.
    av_opt_set(c->priv_data, "x264-params", "scenecut=0", 0);
  }
  if (avcodec_open2(c, encoder, nullptr) < 0) throw std::runtime_error("encoder does not open");
  state_->frame = av_frame_alloc();
  state_->frame->format = c->pix_fmt;
  state_->frame->width = c->width;
  state_->frame->height = c->height;
  av_frame_get_buffer(state_->frame, 0);
  state_->packet = av_packet_alloc();
}

PictureEncoder::~PictureEncoder() = default;

EncodedPicture PictureEncoder::Encode(uint16_t number) {
  AVFrame* f = state_->frame;
  // The encoder may still hold a reference to the last picture's buffer, so drawing must not
  // change it in place.
  av_frame_make_writable(f);
  for (int y = 0; y < kNumberedSide; ++y) {
    for (int x = 0; x < kNumberedSide; ++x) {
      // Bits run left to right, then down: the square in row 1, column 2 is bit 6. Number 5 lights
      // squares 0 and 2.
      const int bit = (y / kSquare) * kGrid + x / kSquare;
      f->data[0][y * f->linesize[0] + x] = (number >> bit) & 1 ? 235 : 16;
    }
  }
  for (int y = 0; y < kNumberedSide / 2; ++y) {
    // Neutral chroma makes the picture grey, so the green channel alone shows the brightness.
    std::memset(f->data[1] + y * f->linesize[1], 128, kNumberedSide / 2);
    std::memset(f->data[2] + y * f->linesize[2], 128, kNumberedSide / 2);
  }
  // The encoder expects rising time stamps, so they follow the order of calls and not the number
  // drawn.
  f->pts = state_->pts++;
  EncodedPicture picture;
  if (avcodec_send_frame(state_->context, f) < 0 || avcodec_receive_packet(state_->context, state_->packet) < 0) {
    throw std::runtime_error("encoding failed");
  }
  picture.bytes.assign(state_->packet->data, state_->packet->data + state_->packet->size);
  picture.keyFrame = (state_->packet->flags & AV_PKT_FLAG_KEY) != 0;
  av_packet_unref(state_->packet);
  return picture;
}

std::optional<uint16_t> ReadPictureNumber(const uint8_t* bgra, int width, int height, bool turned) {
  if (bgra == nullptr || width < kNumberedSide || height < kNumberedSide) return std::nullopt;
  uint16_t number = 0;
  for (int bit = 0; bit < kGrid * kGrid; ++bit) {
    // Samples the middle of the square, away from edges blurred by compression.
    int x = (bit % kGrid) * kSquare + kSquare / 2;
    int y = (bit / kGrid) * kSquare + kSquare / 2;
    if (turned) {
      // Turned, bit 0 is looked for near the bottom right corner instead of the top left.
      x = width - 1 - x;
      y = height - 1 - y;
    }
    // Assumes 4 bytes per pixel with green second, and rows without padding.
    const uint8_t green = bgra[(static_cast<size_t>(y) * width + x) * 4 + 1];
    // Bright and dark squares stay outside 65 to 191 whether or not the conversion stretches 16 to
    // 235 into 0 to 255. A value inside means this is no numbered picture, or it is damaged or
    // turned otherwise.
    if (green > 64 && green < 192) return std::nullopt;
    if (green >= 192) number = static_cast<uint16_t>(number | (1u << bit));
  }
  return number;
}

}  // namespace dvrengine::testing
