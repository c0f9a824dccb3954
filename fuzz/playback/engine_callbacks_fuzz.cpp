// Feeds the playback library what the outside world hands it: status texts
// and frame records from the engine, play list paths from the host, recorded
// files with their indexes played over a time range, and sequences of host
// commands, through the same entry points the engine and the host use. The
// host has a message window and the library a database module, so messages
// are posted and failing files marked; an engine that accepts everything (or,
// as the input says, refuses files) keeps files "open", so the commands reach
// every state.
//
// Input: the first byte picks what the rest is.
//   0: a status text for index byte[1] % 20, type byte[2] % 8
//   1: a frame record for index byte[1] % 20 (the picture address is ours)
//   2: play list paths, split at NUL bytes, then a start with auto-advance
//   3: host commands, one byte each
//   4: a time range over recorded files: byte[1] the range's flags (bit 0 it
//      has an end, bit 1 the list loops, bit 2 the recording log, bit 3 the
//      engine refuses files, bit 4 the recorder records the first file),
//      byte[2] the list's length - 1 (% 4), then the range start and end
//      (16 bytes each), the data file's stream kind byte, a 16-bit index
//      length and that many index bytes, and host commands
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/testing/message_window.h"
#include "common/testing/test_modules.h"
#include "dvr/rewindor.h"
#include "fuzz/common/fuzz_file.h"

namespace {

int AcceptEngine(DvrPlaybackEngine*) { return 1; }
int Reserved(void*) { return 0; }

// What the engine answers to a file open.
int openAnswer = 1;

DvrPlaybackEngineVtbl MakeTable() {
  DvrPlaybackEngineVtbl table{};
  for (auto& slot : table.reserved0) slot = Reserved;
  table.registerCallbacks = [](DvrPlaybackEngine*, const DvrPlaybackCallbacks*) { return 1; };
  table.openFile = [](DvrPlaybackEngine*, int*, const void*, int, int) { return openAnswer; };
  table.closeFile = [](DvrPlaybackEngine*, int) { return 1; };
  table.playControl = [](DvrPlaybackEngine*, int, int, int, int level) { return level == 4 ? 0 : 1; };
  table.switchDisplay = [](DvrPlaybackEngine*, int, int) { return 1; };
  table.startDownload = [](DvrPlaybackEngine*, const void*, int, int, int) { return 1; };
  table.downloadPlayControl = [](DvrPlaybackEngine*, int, int, int, int) { return 1; };
  table.stopDownload = AcceptEngine;
  table.adjust = [](DvrPlaybackEngine*, int, int, int, int, int) { return 1; };
  table.downloadAdjust = [](DvrPlaybackEngine*, int, int, int, int) { return 1; };
  table.downloadSwitchDisplay = [](DvrPlaybackEngine*, int, int, int, int) { return 1; };
  return table;
}

const DvrPlaybackEngineVtbl kTable = MakeTable();
DvrPlaybackEngine engine{&kTable};

// The host's callbacks read every byte they are given, so that an overrun of
// a record shows.
volatile unsigned sink;
int OnDisplay(void*, const DvrDisplayRecord* record) {
  sink = sink + static_cast<unsigned>(strnlen(record->name, REWINDOR_CAPTION_SIZE) + record->width);
  return 0;
}
void OnPlay(void*, int, int code, void* record) {
  const size_t size = code == REWINDOR_PLAY_OPEN_FAILED ? sizeof(RewindorPlaySlot) : sizeof(RewindorFrameInfo);
  for (size_t k = 0; k < size; ++k) sink = sink + static_cast<const unsigned char*>(record)[k];
}

// Host commands for the slots firstSlot and 2 and the download.
void Commands(const uint8_t* data, size_t size, int firstSlot = 1) {
  for (size_t k = 0; k < size; ++k) {
    const int index = 1 + data[k] % 3;  // slots 1, 2 and the download (as 3 → 17)
    const int slot = index == 3 ? REWINDOR_DOWNLOAD_INDEX : index == 1 ? firstSlot : index;
    int flag = 0;
    switch (data[k] >> 4) {
      case 0: PlaybackFast(slot); break;
      case 1: PlaybackRewind(slot); break;
      case 2: PlaybackPause(slot); break;
      case 3: PlaybackPlay(slot); break;
      case 4: PlaybackStop(slot, 0); break;
      case 5: PlaybackSetStatus(slot); break;
      case 6: PlaybackPlayNext(slot, data[k] & 8, &flag); break;
      case 7: PlaybackPlayLast(slot, &flag); break;
      case 8: PlaybackHandleError(static_cast<uint8_t>(slot), static_cast<uint16_t>(1 + (data[k] >> 2) % 4)); break;
      case 9: PlaybackSwitchdisplay(data[k] & 4, data[k] & 8, static_cast<uint8_t>(data[k] & 1 ? 0 : slot), 1); break;
      case 10: PlaybackSwitchAudio(static_cast<uint8_t>(slot), data[k] & 4, data[k] & 8); break;
      case 11: PlaybackChangeFile(slot, "/nonexistent/b", &flag); break;
      default: {
        RewindorEngineFrame frame{};
        // Positions and progress move; time stamps stay unset, since a new
        // one at a fast speed holds the thread for 200 ms by design.
        frame.width = data[k];
        frame.progress = data[k];
        frame.positionSeconds = data[k];
        QIVPB_GetRawImage(static_cast<unsigned char>(slot), reinterpret_cast<long>(&frame), 0);
        break;
      }
    }
  }
}

// The host's side that outlives one input: its window, and the database and
// recorder modules the library is handed.
struct Host {
  dvr::testing::MessageWindow window;
  dvr::testing::TestDatabaseModule database;
  dvr::testing::TestRecorderModule recorder;
};
Host& TheHost() {
  static Host host;
  return host;
}

// Plays recorded files over a time range: the data file's header names its
// stream kind, its index is the input's, the other files of the list are
// copies or missing.
void TimeRange(const uint8_t* data, size_t size, uint8_t flags, int entries) {
  if (size < 35) return;
  std::array<uint8_t, 80> header{};
  header[58] = data[32];
  const std::string first = dvr::fuzzing::WriteInput("range0.qiv", header);
  dvr::fuzzing::WriteInput("range2.qiv", header);
  const size_t indexSize = std::min<size_t>(data[33] | (data[34] << 8), size - 35);
  dvr::fuzzing::WriteInput("range0.idx", {data + 35, indexSize});
  dvr::fuzzing::WriteInput("range2.idx", {data + 35, indexSize / 2});

  int index = 0;
  RewindorPlaySlot* slot = PlaybackInitial(entries, &index, (flags & 4) ? 1 : 2, 7, 0);
  if (!slot) return;
  if (flags & 16) TheHost().recorder.SetFile(index, first);
  slot->timeRange = 1;
  std::memcpy(&slot->rangeStart, data, sizeof slot->rangeStart);
  std::memcpy(&slot->rangeEnd, data + 16, sizeof slot->rangeEnd);
  slot->hasRangeEnd = flags & 1;
  slot->loop = (flags >> 1) & 1;
  for (int k = 0; k < entries; ++k) {
    const std::string path = dvr::fuzzing::Folder().Path("range" + std::to_string(k) + ".qiv");
    std::strncpy(slot->entries[k]->path, path.c_str(), DVR_PATH_SIZE - 1);
  }
  openAnswer = (flags & 8) ? 0 : 1;
  int32_t position = 0;
  const int32_t audio = 1;
  PlaybackStart(index, nullptr, &audio, 0, &position, 1);
  Commands(data + 35 + indexSize, size - 35 - indexSize, index);
  TheHost().recorder.SetFile(index, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Host& host = TheHost();
  openAnswer = 1;
  PlaybackDllInitail(host.database.handle(), &engine);
  RegMsgHwnd(host.window.hwnd());
  const RewindorDisplayCallbackPair display{OnDisplay, nullptr};
  const RewindorPlayCallbackPair play{OnPlay, nullptr};
  PlaybackSetCallback(&display);
  PlaybackSetPlayCallback(&play);

  // Two running play slots (their files need not exist for this engine once
  // opened; the first open needs a readable file, so /dev/null stands in) and
  // a shown download.
  for (int k = 0; k < 2; ++k) {
    int index = 0;
    RewindorPlaySlot* slot = PlaybackInitial(2, &index, static_cast<uint8_t>(k + 1), 3, 0);
    std::strcpy(slot->entries[0]->path, "/dev/null");
    std::strcpy(slot->entries[1]->path, "/dev/null/missing");
    int32_t position = 0;
    const int32_t audio = k;
    PlaybackStart(index, nullptr, &audio, 0, &position, 1);
  }
  RewindorDownloadRequest request{};
  std::strcpy(request.targetPath, "/down/fuzz.qiv");
  request.show = 1;
  PlaybackDLStart(nullptr, &request, 0, 0);

  const uint8_t* rest = data + 3;
  const size_t restSize = size - 3;
  switch (data[0] % 5) {
    case 0: {
      const std::string text(reinterpret_cast<const char*>(rest), restSize);
      QIVPB_GetCallError(data[1] % 20, data[2] % 8, reinterpret_cast<long>(text.c_str()), 0);
      break;
    }
    case 1: {
      static const unsigned char picture[4] = {};
      RewindorEngineFrame frame{};
      std::memcpy(&frame, rest, std::min(restSize, sizeof frame));
      frame.pixels = (data[2] & 1) ? picture : nullptr;
      QIVPB_GetRawImage(static_cast<unsigned char>(data[1] % 20), reinterpret_cast<long>(&frame), 0);
      break;
    }
    case 2: {
      std::vector<std::string> paths(1);
      for (size_t k = 0; k < restSize; ++k) {
        if (rest[k] == 0) {
          paths.emplace_back();
        } else {
          paths.back() += static_cast<char>(rest[k]);
        }
      }
      int index = 0;
      RewindorPlaySlot* slot = PlaybackInitial(static_cast<int>(paths.size()), &index, data[1], 0, data[2]);
      if (!slot) break;
      slot->loop = data[1] & 1;
      for (size_t k = 0; k < paths.size() && k < REWINDOR_MAX_LIST_ENTRIES; ++k) {
        std::memcpy(slot->entries[k]->path, paths[k].data(), std::min<size_t>(paths[k].size(), DVR_PATH_SIZE));
      }
      PlaybackIsFileInList(paths[0].c_str());
      int32_t position = data[2] % 4;
      const int32_t audio = 1;
      PlaybackStart(index, nullptr, &audio, 0, &position, 1);
      break;
    }
    case 3:
      Commands(rest, restSize);
      break;
    default:
      TimeRange(rest, restSize, data[1], 1 + data[2] % 4);
      break;
  }
  PlaybackDllClose();
  // What the host was posted and the database was asked is only read to be
  // let go, so that nothing builds up over the inputs.
  host.window.Take();
  host.database.TakeStatements();
  return 0;
}
