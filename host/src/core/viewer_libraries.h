// The libraries started as a viewer starts them - the log database, the live
// library with its stream engine and the recorder, the playback library - and
// closed again in the order that leaves nothing running: sessions and the
// engine first, then the recorder, the player and the database.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/src/core/loaded_modules.h"

namespace dvrview {

struct LibraryOptions {
  // The log database file to open, or none: nothing is logged then.
  std::optional<std::filesystem::path> database;
  // The database password, when not the build's default.
  std::optional<std::string> databasePassword;
  bool live = true;      // the engine and the live library
  bool playback = true;  // the playback library
  int connectTimeoutMs = 3000;
  int requestTimeoutMs = 5000;
};

class ViewerLibraries {
 public:
  // HostError when the database does not open or the engine cannot be made.
  ViewerLibraries(LoadedModules& modules, HWND window, const LibraryOptions& options);
  ~ViewerLibraries();
  ViewerLibraries(const ViewerLibraries&) = delete;
  ViewerLibraries& operator=(const ViewerLibraries&) = delete;

  DvrLiveEngine* engine() const { return engine_; }
  bool hasDatabase() const { return databaseOpen_; }

  // Where recordings go from now on; HostError when the recorder refuses it.
  void SetRecordFolder(const std::filesystem::path& folder);

 private:
  void Close();

  LoadedModules& modules_;
  DvrLiveEngine* engine_ = nullptr;
  bool databaseOpen_ = false;
  bool liveStarted_ = false;
  bool playbackStarted_ = false;
};

}  // namespace dvrview
