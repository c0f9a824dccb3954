// Writing recordings through the recorder module's core.
#include "engine/tests/support/made_recordings.h"

#include <stdexcept>
#include <string>

#include "dvr/onwatch.h"
#include "dvr/recording_media.h"
#include "engine/src/util/bounded_text.h"
#include "engine/src/util/device_time.h"
#include "engine/tests/support/numbered_pictures.h"
#include "recorder/src/media/civil_time.h"
#include "recorder/tests/support/frame_script.h"
#include "recorder/tests/support/recorder_harness.h"

namespace dvrengine::testing {

namespace {

// Drives the recorder core with encoded pictures and optional sound, and returns the path of the
// file it wrote. For each picture, Make derives the stamp and device time from the plan, hands the
// frame over and moves the harness clock by one interval, so no real time has to pass. It pauses
// now and then for the writer to catch up. Recordings made by one object share its harness, and so
// its folder and clock.
constexpr int kSession = 1;
// The writer's queue holds 4 MiB: the test waits for it now and then.
constexpr int kPicturesBetweenWaits = 100;

}  // namespace

struct MadeRecordings::State {
  capturo::testing::RecorderHarness harness;
  int made = 0;
};

SYSTEMTIME DefaultStart() { return capturo::testing::Time(2024, 3, 5, 14, 3, 7, 0); }

MadeRecordings::MadeRecordings(void* databaseModule) : state_(std::make_unique<State>()) {
  if (databaseModule != nullptr) state_->harness.recorder().SetLogDatabase(static_cast<HMODULE>(databaseModule));
}

MadeRecordings::~MadeRecordings() = default;

std::string MadeRecordings::Folder() const { return state_->harness.folder().Path(""); }

std::string MadeRecordings::Make(const RecordingPlan& plan) {
  capturo::Recorder& recorder = state_->harness.recorder();
  // The count gives each recording its own address: made1, then made2.
  const std::string address = "made" + std::to_string(++state_->made);
  recorder.Initial(kSession, address.c_str(), plan.name.c_str(), 1);
  // A year of 0 marks a start that was left unset.
  SYSTEMTIME start = plan.start.wYear == 0 ? DefaultStart() : plan.start;
  const int64_t startMs = capturo::ToMilliseconds(start);

  PictureEncoder encoder(plan.codec, plan.keyEvery);
  DvrLiveBits bits{};
  uint64_t handed = 0;
  auto handOver = [&](const capturo::testing::ScriptedFrame& frame) {
    std::vector<uint8_t> record = frame.Record(1);
    // The pointer is good only until this lambda returns, since the record is a local; the next
    // call sets it anew.
    bits.recordingData = record.data();
    unsigned char state[2] = {};
    if (recorder.HandOver(kSession, record.data(), &bits, state) != 1) throw std::runtime_error("not recorded");
    // Counts pictures and sound alike, to match the frame count in the recorder's status.
    ++handed;
  };
  for (int k = 0; k < plan.pictures; ++k) {
    // Picture 25 at 40 ms gets stamp 1000, so its device time is one second after the start.
    const uint32_t stamp = static_cast<uint32_t>(k * plan.intervalMs);
    const SYSTEMTIME at = capturo::FromMilliseconds(startMs + stamp);
    CopyToField(bits.infoText, FormatDeviceTime(at));
    EncodedPicture picture = encoder.Encode(static_cast<uint16_t>(k));
    capturo::testing::ScriptedFrame frame;
    frame.codec = plan.codec;
    // Each MJPEG picture stands alone, so it is a key frame whatever the encoder's flag says.
    frame.key = picture.keyFrame || plan.codec == DVR_MEDIA_CODEC_MJPEG;
    frame.stampMs = stamp;
    frame.payload = std::move(picture.bytes);
    handOver(frame);
    if (plan.sound) {
      capturo::testing::ScriptedFrame sound;
      sound.kind = DVR_MEDIA_KIND_AUDIO;
      sound.codec = DVR_MEDIA_CODEC_MULAW;
      sound.key = false;
      sound.stampMs = stamp;
      // The byte falls from 0xFF to 0xE0 over 32 pictures and then repeats, so neighbouring
      // packets differ. At 8000 samples a second, 320 bytes last 40 ms, the default interval.
      sound.payload.assign(320, static_cast<uint8_t>(0xFF - (k % 32)));
      handOver(sound);
    }
    state_->harness.clock().Advance(plan.intervalMs);
    // True at k = 99, 199 and so on. With sound, 200 frames have been handed over by the first
    // wait.
    if (k % kPicturesBetweenWaits == kPicturesBetweenWaits - 1) {
      capturo::testing::WaitFor([&] {
        CapturoStatus status{};
        recorder.Status(kSession, &status);
        return status.framesWritten >= handed;
      });
    }
  }
  char path[DVR_RECORDER_FILE_NAME_SIZE] = {};
  // The writer opens the file a moment after the first picture came.
  if (!capturo::testing::WaitFor([&] { return recorder.FileName(kSession, path) == 1; })) {
    CapturoStatus status{};
    recorder.Status(kSession, &status);
    throw std::runtime_error(std::string("no recording: ") + status.message);
  }
  recorder.Stop(kSession);
  CapturoStatus status{};
  recorder.Status(kSession, &status);
  // Checked after Stop, so that a recording with frames missing fails here and not later in a
  // playback test.
  if (status.framesWritten != handed) throw std::runtime_error("the recorder dropped frames");
  return path;
}

}  // namespace dvrengine::testing
