// The playback operation table: each slot finds its engine, lets no
// exception out, and turns one into the failure answer 0.
#include "engine/src/playback/playback_engine_table.h"

#include <utility>

#include "engine/src/playback/playback_engine.h"
#include "engine/src/util/guarded_call.h"

namespace dvrengine {

namespace {

// Joins the plain functions of the operation table to the engine's methods. Each entry wraps its
// arguments in a lambda and gives it with self to Guarded, which leaves finding the engine and
// catching exceptions to GuardedOn. The lambdas capture by reference, which holds because the
// operation is run before the entry returns. MakeTable collects the entries in the one table whose
// address also marks an engine as this library's.
template <typename F>
int Guarded(DvrPlaybackEngine* self, F&& operation) {
  return GuardedOn<PlaybackEngine>(self, std::forward<F>(operation));
}

int RegisterCallbacks(DvrPlaybackEngine* self, const DvrPlaybackCallbacks* callbacks) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.RegisterCallbacks(callbacks); });
}
// The unnamed trailing arguments belong to the table's signature and are ignored; the entries
// below do the same with theirs.
int OpenFile(DvrPlaybackEngine* self, int* slotIndex, const void* request, int, int) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.OpenFile(slotIndex, request); });
}
int CloseFile(DvrPlaybackEngine* self, int slotIndex) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.CloseFile(slotIndex); });
}
int PlayControl(DvrPlaybackEngine* self, int slotIndex, int mode, int direction, int level) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.PlayControl(slotIndex, mode, direction, level); });
}
int SwitchDisplay(DvrPlaybackEngine* self, int slotIndex, int displayMode) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.SwitchDisplay(slotIndex, displayMode); });
}
int StartDownload(DvrPlaybackEngine* self, const void* request, int size, int, int) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.StartDownload(request, size); });
}
int DownloadPlayControl(DvrPlaybackEngine* self, int mode, int direction, int level, int) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.DownloadPlayControl(mode, direction, level); });
}
int StopDownload(DvrPlaybackEngine* self) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.StopDownload(); });
}
int Adjust(DvrPlaybackEngine* self, int slotIndex, int selector, int value, int, int) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.Adjust(slotIndex, selector, value); });
}
// No argument is used: whatever position is passed, the download is rewound.
int DownloadAdjust(DvrPlaybackEngine* self, int, int, int, int) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.DownloadAdjust(); });
}
int DownloadSwitchDisplay(DvrPlaybackEngine* self, int displayMode, int, int, int) {
  return Guarded(self, [&](PlaybackEngine& e) { return e.DownloadSwitchDisplay(displayMode); });
}

DvrPlaybackEngineVtbl MakeTable() {
  // Value-initialised, so an entry not assigned below is null instead of garbage. Assigning by
  // name keeps this independent of the order of the fields, and a wrong signature fails to
  // compile.
  DvrPlaybackEngineVtbl table{};
  table.registerCallbacks = &RegisterCallbacks;
  table.openFile = &OpenFile;
  table.closeFile = &CloseFile;
  table.playControl = &PlayControl;
  table.switchDisplay = &SwitchDisplay;
  table.startDownload = &StartDownload;
  table.downloadPlayControl = &DownloadPlayControl;
  table.stopDownload = &StopDownload;
  table.adjust = &Adjust;
  table.downloadAdjust = &DownloadAdjust;
  table.downloadSwitchDisplay = &DownloadSwitchDisplay;
  return table;
}

}  // namespace

// Engines store this table's address and From compares against it, so there must be a single
// instance, and a copy of it would not be recognised.
const DvrPlaybackEngineVtbl kPlaybackEngineTable = MakeTable();

}  // namespace dvrengine
