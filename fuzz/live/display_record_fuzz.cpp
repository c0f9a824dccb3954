// The display record of a picture whose image record holds arbitrary bytes:
// the camera overlay text, the extra and info texts (with or without
// terminators), the DVR status and the time stamp. Byte 0 picks the device
// type, byte 1 the title block's settings; the session's own title fields and
// the rest of the image record come from the bytes after them. Every text the
// record and the session end up with must be terminated within its field.
#include <cstdint>
#include <cstring>
#include <memory>

#include "dvr/onwatch.h"
#include "fuzz/common/fuzz_file.h"
#include "live/src/frames/display_record.h"

using dvr::fuzzing::Require;

namespace {

// Camera, extra-option camera, plain device, status DVR, titled DVRs.
constexpr uint16_t kTypes[] = {1, 6, 24, 22, 35, 7, 17, 26, 37, 31, 39, 40};

template <size_t N>
void RequireTerminated(const char (&field)[N], const char* what) {
  Require(std::memchr(field, 0, N) != nullptr, what);
}

// Copies as many bytes as there are into target.
void Fill(void* target, size_t size, const uint8_t*& data, size_t& left) {
  const size_t n = std::min(size, left);
  std::memcpy(target, data, n);
  data += n;
  left -= n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t type = kTypes[data[0] % std::size(kTypes)];
  const uint8_t titleSettings = data[1];
  data += 2;
  size -= 2;

  auto record = std::make_unique<DvrLiveSession>();
  std::strcpy(record->name, "Live1");
  record->login.deviceType = type;
  Fill(&record->login.titleShow, 2, data, size);  // title show flag and position
  record->login.titleShow &= 1;                     // the library keeps it 0 or 1
  Fill(record->login.cameraTitle, sizeof record->login.cameraTitle - 1, data, size);
  auto kept = std::make_unique<DvrConnectBlock>();
  kept->channels[5].cameraKind = 11;
  kept->channelSelect = titleSettings & 1;
  auto titles = std::make_unique<DvrTitleBlock>();
  titles->titleDisplay = (titleSettings >> 1) & 1;
  titles->view = (titleSettings >> 2) & 7;
  titles->dateFormat = (titleSettings >> 5) & 3;
  for (int c = 0; c < DVR_TITLE_BLOCK_CAMERAS; ++c) std::memset(titles->titles[c], 'a' + c, DVR_TITLE_BLOCK_TITLE_SIZE - 1);

  // Everything after the pixel address comes from the input.
  auto image = std::make_unique<DvrLiveImage>();
  Fill(reinterpret_cast<uint8_t*>(image.get()) + sizeof image->pixels, sizeof *image - sizeof image->pixels, data,
       size);
  static const uint8_t pixels[4] = {};
  image->pixels = pixels;

  auto display = std::make_unique<DvrDisplayRecord>();
  const onwatch::DisplayContext context{*record, *kept, (titleSettings & 0x80) ? titles.get() : nullptr, *image, pixels, 0};
  onwatch::ComposeDisplayRecord(context, *display);

  RequireTerminated(display->overlayText, "overlay text terminated");
  RequireTerminated(display->titleText, "title text terminated");
  RequireTerminated(display->infoText, "info text terminated");
  for (const auto& title : display->cameraTitles) RequireTerminated(title, "camera title terminated");
  RequireTerminated(record->login.cameraTitle, "session title terminated");
  Require(record->login.titleShow <= 1, "title show flag is 0 or 1");
  Require(record->login.currentChannel <= 15, "current channel within the channel table");
  Require(display->pixels == pixels && display->fromLive == 1, "picture fields");
  return 0;
}
