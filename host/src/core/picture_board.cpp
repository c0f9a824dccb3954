// Counting and keeping pictures in the display callback, and handing them out
// as RGB.
#include "host/src/core/picture_board.h"

#include <cstring>

#include "dvr/engine.h"

namespace dvrview {

namespace {

// Bytes a pixel of the callback's picture: the live library hands over the
// engine's pixels, or for I420 sessions its own BGRA conversion of them.
int BytesPerPixel(int pixelFormat) { return pixelFormat == DVR_PIXEL_BGR24 ? 3 : 4; }

}  // namespace

int PictureBoard::DisplayCallback(void* user, const DvrDisplayRecord* record) {
  if (user == nullptr || record == nullptr) return 0;
  auto& slot = *static_cast<Slot*>(user);
  slot.count.fetch_add(1, std::memory_order_relaxed);
  if (record->pixels != nullptr && record->width > 0 && record->height > 0) {
    Keep(slot, *record);
  }
  return 0;
}

void PictureBoard::Keep(Slot& slot, const DvrDisplayRecord& record) {
  const int bytesPerPixel = BytesPerPixel(slot.pixelFormat.load());
  const size_t bytes = size_t(record.width) * size_t(record.height) * size_t(bytesPerPixel);
  std::lock_guard lock(slot.mutex);
  slot.pixels.resize(bytes);
  std::memcpy(slot.pixels.data(), record.pixels, bytes);
  slot.width = record.width;
  slot.height = record.height;
  slot.bytesPerPixel = bytesPerPixel;
}

void* PictureBoard::UserFor(int session) { return &slots_.at(static_cast<size_t>(session)); }

void PictureBoard::SetPixelFormat(int session, int format) {
  slots_.at(static_cast<size_t>(session)).pixelFormat.store(format);
}

void PictureBoard::Reset(int session) {
  Slot& slot = slots_.at(static_cast<size_t>(session));
  slot.count.store(0);
  std::lock_guard lock(slot.mutex);
  slot.pixels.clear();
  slot.width = slot.height = slot.bytesPerPixel = 0;
}

const PictureBoard::Slot& PictureBoard::At(int session) const { return slots_.at(static_cast<size_t>(session)); }

uint64_t PictureBoard::Count(int session) const { return At(session).count.load(std::memory_order_relaxed); }

std::optional<Picture> PictureBoard::Latest(int session) const {
  const Slot& slot = At(session);
  std::lock_guard lock(slot.mutex);
  if (slot.pixels.empty()) return std::nullopt;
  Picture picture;
  picture.width = slot.width;
  picture.height = slot.height;
  picture.rgb.resize(size_t(slot.width) * size_t(slot.height) * 3);
  const size_t pixels = size_t(slot.width) * size_t(slot.height);
  // Both pixel layouts the callback sees store blue, green, red in that order.
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* from = &slot.pixels[i * size_t(slot.bytesPerPixel)];
    uint8_t* to = &picture.rgb[i * 3];
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
  }
  return picture;
}

}  // namespace dvrview
