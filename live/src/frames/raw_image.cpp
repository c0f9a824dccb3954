// QIV_GetRawImage: one decoded picture of a session.
//
// Locks: the session's frame lock for the whole picture; inside it the data
// lock, for short stretches that call out to nobody. The display callback, the
// recorder module and the engine are called with the frame lock held and the
// data lock released.
#include <cstring>

#include "live/src/frames/display_record.h"
#include "live/src/frames/frame_handlers.h"
#include "live/src/frames/info_throttle.h"
#include "live/src/frames/motion_copy.h"
#include "live/src/state/library_state.h"
#include "live/src/state/notifier.h"

namespace onwatch {

namespace {

// The output pixel format whose pictures are converted before they are shown.
constexpr uint8_t kConvertedPixelFormat = 2;

bool HasShowableSize(const DvrLiveImage& image) {
  return image.width > 0 && image.height > 0 && image.width <= kMaxPictureSide && image.height <= kMaxPictureSide;
}

// What the rest of the picture needs from the session's connection.
struct PictureSettings {
  unsigned deviceType = 0;
  uint8_t pixelFormat = 0;
};

// Records the picture's size and view in the session, and drops a converted
// frame buffer of another size. Data lock inside.
PictureSettings TakePicture(Session& session, const DvrLiveImage& image) REQUIRES(session.frameLock()) {
  DvrLiveSession& record = session.record();
  AtomicField(record.frameWidth).store(image.width);
  AtomicField(record.frameHeight).store(image.height);
  AtomicField(record.warningPosted).store(0);
  session.convertedFrame().KeepOnlyFor(image.width, image.height);
  AtomicField(record.convertedFrame).store(session.convertedFrame().data());

  dvr::MutexLock lock(session.dataLock());
  record.login.viewValue = image.viewValue;
  record.login.viewKind = image.viewKind;
  PictureSettings settings;
  settings.deviceType = record.login.deviceType;
  if (DvrConnectBlock* kept = session.keptConnect()) {
    kept->videoWidth = static_cast<uint16_t>(image.width);
    kept->videoHeight = static_cast<uint16_t>(image.height);
    settings.pixelFormat = kept->pixelFormat;
  }
  return settings;
}

// The pixels to show: the engine's conversion into the session's buffer when
// its pixel format needs it. nullptr drops the picture (a picture without
// pixel data counts as a picture, but there is nothing to show or copy).
const void* PixelsToShow(Session& session, const Engine& engine, const DvrLiveImage& image,
                         const PictureSettings& settings) REQUIRES(session.frameLock()) {
  if (image.pixels == nullptr) return nullptr;
  if (settings.pixelFormat != kConvertedPixelFormat) return image.pixels;
  std::byte* buffer = session.convertedFrame().Obtain(image.width, image.height);
  AtomicField(session.record().convertedFrame).store(buffer);
  if (buffer == nullptr) return nullptr;
  if (engine.ConvertFrame(image.pixels, buffer, image.width, image.height) == 0) return nullptr;
  return buffer;
}

void ShowPicture(const LibraryState& state, Session& session, DvrDisplayCallback callback, const DvrLiveImage& image,
                 const void* pixels) REQUIRES(session.frameLock()) {
  DvrLiveSession& record = session.record();
  const int n = session.number();
  int32_t recordingState = 0;
  if (DvrIsRecordingFn isRecording = state.isRecording.load()) recordingState = isRecording(n);

  DvrDisplayRecord display;
  FrameNotices notices;
  {
    dvr::MutexLock lock(session.dataLock());
    const DvrConnectBlock* kept = session.keptConnect();
    if (kept == nullptr) return;
    notices = ComposeDisplayRecord(DisplayContext{record, *kept, session.titleBlock(), image, pixels, recordingState},
                                   display);
  }
  if (notices.ptzState) Notify(state, ONWATCH_MSG_FRAME_INFO, 4, n);
  if (notices.statusBitClear) Notify(state, ONWATCH_MSG_FRAME_INFO, 3, n);
  callback(AtomicField(record.displayUser).load(), &display);
}

void KeepImageInfo(DvrLiveSession& record, const DvrLiveImage& image) {
  DvrImageInfo& info = record.imageInfo;
  CopyTextField(info.sessionName, FieldText(record.name));
  info.timeStampValid = image.timeStampValid;
  info.pictureByte4 = image.pictureByte4;
  info.valueA = image.valueA;
  info.valueB = image.valueB;
  info.valueC = image.valueC;
  info.timeStamp = image.timeStamp;
  info.width = static_cast<uint16_t>(image.width);
  info.height = static_cast<uint16_t>(image.height);
  info.pictureByte1 = image.pictureByte1;
  info.pictureByte2 = image.pictureByte2;
}

}  // namespace

int HandleRawImage(LibraryState& state, int n, const DvrLiveImage* image) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session || image == nullptr || session->statusOnly() || !session->running()) return 0;
  if (!HasShowableSize(*image)) return 0;
  DvrLiveSession& record = session->record();
  if (AtomicField(record.displayed).load() == 0) return 0;

  dvr::MutexLock frame(session->frameLock());
  const PictureSettings settings = TakePicture(*session, *image);
  const Engine engine = state.CurrentEngine();
  const void* pixels = PixelsToShow(*session, engine, *image, settings);
  if (pixels == nullptr) return 0;

  // Without a display callback nothing of the display record is worked out.
  if (DvrDisplayCallback callback = AtomicField(record.displayCallback).load()) {
    ShowPicture(state, *session, callback, *image, pixels);
  }

  KeepImageInfo(record, *image);
  if (state.window.load() != nullptr && TakeInfoPeriod(state.imageInfoTimer)) {
    Notify(state, ONWATCH_MSG_FRAME_INFO, 1, reinterpret_cast<LPARAM>(&record.imageInfo));
  }

  if (record.motionCopyOn != 0 && record.motionCopyBuffer != nullptr) {
    const MotionPicture picture{pixels, image->width, image->height, image->line625 != 0,
                                settings.pixelFormat != 0 ? 1 : 0};
    CopyForMotion(engine, settings.deviceType, picture, record.motionCopyBuffer, record.motionCopyEvent);
  }
  return 0;
}

}  // namespace onwatch
