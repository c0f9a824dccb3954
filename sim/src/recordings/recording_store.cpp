/*
 * Keeps a folder of recording files and fills it on demand. PathOf is the way in: under the mutex
 * it looks for the recording's group file, has Make generate all parts when there is none, and
 * then returns the path of the file asked for. Make draws pictures and tone blocks, passes them to
 * one RecordingWriter per part, and writes the group file last as the mark of completion. An empty
 * folder_ means the store has no disk, and PathOf then returns nothing.
 */
#include "sim/src/recordings/recording_store.h"

#include <stdlib.h>

#include <filesystem>

#include "sim/src/media/mulaw_tone.h"
#include "sim/src/media/row_cached_jpeg.h"
#include "sim/src/media/test_picture.h"
#include "sim/src/recordings/recording_writer.h"

namespace dvrsim {

RecordingStore::RecordingStore(std::string folder, DeviceFacts facts) : folder_(std::move(folder)), facts_(facts) {
  if (folder_.empty()) {
    char pattern[] = "/tmp/dvrsim-disk-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern must be a writable array. On failure folder_
    // stays empty and ok() is false.
    if (::mkdtemp(pattern) != nullptr) {
      folder_ = pattern;
      owned_ = true;
    }
    return;
  }
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  // The error above is not consulted; what counts is whether a directory is there now.
  if (!std::filesystem::is_directory(folder_)) folder_.clear();
}

RecordingStore::~RecordingStore() {
  std::error_code error;
  // Only a folder the store created itself is removed; one named by the caller stays with its
  // files.
  if (owned_) std::filesystem::remove_all(folder_, error);
}

// Part 0 has no suffix: "a" gives a.qiv and a.idx, and part 2 gives a_2.qiv and a_2.idx. The group
// file ignores the part.
std::string RecordingStore::FileName(const std::string& name, RecordingFile file, int part) const {
  if (file == RecordingFile::kGroup) return name + ".grp";
  const std::string base = part == 0 ? name : name + "_" + std::to_string(part);
  return base + (file == RecordingFile::kData ? ".qiv" : ".idx");
}

std::optional<std::string> RecordingStore::PathOf(const RecordingEntry& recording, RecordingFile file, int part) {
  if (!ok() || part < 0 || part >= recording.parts) return std::nullopt;
  // Held while the recording is made, so two fetches cannot write the same files at once; the
  // second waits and finds them ready.
  std::lock_guard lock(mutex_);
  const std::string group = folder_ + "/" + FileName(recording.name, RecordingFile::kGroup, 0);
  // The group file is written last: where it is, the recording is whole.
  if (!made_.contains(recording.name) && !std::filesystem::exists(group)) {
    if (!Make(recording)) return std::nullopt;
  }
  // Reached only for a whole recording. After a failed Make the next fetch tries again from the
  // start.
  made_.insert(recording.name);
  return folder_ + "/" + FileName(recording.name, file, part);
}

// Each part holds its share of the recording's seconds: the channel's
// pictures at the device's rate and, on a device with sound, its tone.
bool RecordingStore::Make(const RecordingEntry& recording) {
  TestPicture source(facts_.width, facts_.height);
  YuvPicture picture(facts_.width, facts_.height);
  RowCachedJpeg encoder(facts_.width, facts_.height);
  ToneGenerator tone(recording.channel);
  // Whole seconds, at least one: 100 seconds in 3 parts gives 33 each.
  const int partSeconds = std::max(1, recording.seconds / recording.parts);
  const int period = 1000 / std::max(1, facts_.rate);
  const int blockMs = kAudioBlockBytes * 1000 / kAudioRate;
  for (int part = 0; part < recording.parts; ++part) {
    const int64_t start = recording.start + int64_t(part) * partSeconds * 1000;
    RecordingWriter writer(folder_ + "/" + FileName(recording.name, RecordingFile::kData, part),
                           folder_ + "/" + FileName(recording.name, RecordingFile::kIndex, part),
                           {start, facts_.width, facts_.height, facts_.rate, recording.channel, part, facts_.audio});
    int audioAt = 0;
    for (int stamp = 0; stamp < partSeconds * 1000; stamp += period) {
      // Sound due up to this stamp goes in before the picture, so stamps never decrease within a
      // part.
      for (; facts_.audio && audioAt <= stamp; audioAt += blockMs) writer.AddAudio(audioAt, tone.NextBlock());
      source.Draw(recording.channel, facts_.channels, start + stamp, picture);
      const std::string jpeg = encoder.Encode(picture, "devtime=" + StampText(TimeOf(start + stamp)));
      if (jpeg.empty()) return false;
      writer.AddVideo(static_cast<uint32_t>(stamp), jpeg);
    }
    if (!writer.ok() || !writer.Finish()) return false;
  }
  return WriteGroupFile(folder_ + "/" + FileName(recording.name, RecordingFile::kGroup, 0), recording.parts);
}

}  // namespace dvrsim
