// Starting and closing the libraries.
#include "host/src/core/viewer_libraries.h"

#include "host/src/core/host_error.h"

namespace dvrview {

ViewerLibraries::ViewerLibraries(LoadedModules& modules, HWND window, const LibraryOptions& options)
    : modules_(modules) {
  try {
    if (options.database) {
      if (options.databasePassword && modules_.ledgerly.DBSetPassword(options.databasePassword->c_str()) != 1) {
        throw HostError("the log database password cannot be empty");
      }
      // The library takes the folder with its separator and the file name apart.
      const std::string folder = options.database->parent_path().string() + "/";
      const std::string file = options.database->filename().string();
      databaseOpen_ = true;  // DBDllInitial initialises the library even when the file fails
      if (modules_.ledgerly.DBDllInitial(folder.c_str(), file.c_str()) != 1) {
        throw HostError("cannot open the log database " + options.database->string() +
                        " (missing, not a log database, or another password)");
      }
    }
    HMODULE database = options.database ? modules_.ledgerlyModule() : nullptr;
    if (options.live) {
      engine_ = modules_.engine.DvrLiveEngineCreate();
      if (engine_ == nullptr) throw HostError("cannot create the stream engine");
      if (modules_.engine.DvrLiveEngineSetTimeouts(engine_, options.connectTimeoutMs, options.requestTimeoutMs) != 1) {
        throw HostError("the engine refuses time-outs of " + std::to_string(options.connectTimeoutMs) + " and " +
                        std::to_string(options.requestTimeoutMs) + " ms");
      }
      modules_.capturo.CapturoSetLogDatabase(database);
      liveStarted_ = true;
      if (modules_.onwatch.LiveDllInitial(database, modules_.capturoModule(), engine_) != 1) {
        throw HostError("the live library did not start");
      }
      modules_.onwatch.LiveRegisterMsgHwnd(window);
    }
    if (options.playback) {
      // No playback engine yet: the library keeps its slots and messages.
      playbackStarted_ = true;
      if (modules_.rewindor.PlaybackDllInitail(database, nullptr) != 1) {
        throw HostError("the playback library did not start");
      }
      modules_.rewindor.RegMsgHwnd(window);
    }
  } catch (...) {
    Close();
    throw;
  }
}

ViewerLibraries::~ViewerLibraries() { Close(); }

void ViewerLibraries::SetRecordFolder(const std::filesystem::path& folder) {
  if (modules_.capturo.CapturoSetRecordFolder(folder.c_str()) != 1) {
    throw HostError("the recorder cannot record into " + folder.string() +
                    " (not creatable, or a path too long for its file names)");
  }
}

void ViewerLibraries::Close() {
  // Sessions end before the engine goes; the recorder writes its last data
  // and logs before the database closes.
  if (liveStarted_) modules_.onwatch.LiveDllClose();
  liveStarted_ = false;
  if (engine_ != nullptr) modules_.engine.DvrLiveEngineDestroy(engine_);
  engine_ = nullptr;
  modules_.capturo.CapturoClose();
  if (playbackStarted_) modules_.rewindor.PlaybackDllClose();
  playbackStarted_ = false;
  if (databaseOpen_) modules_.ledgerly.DBDllClose();
  databaseOpen_ = false;
}

}  // namespace dvrview
