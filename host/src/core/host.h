// The viewer host's core, shared by every subcommand: the loaded modules,
// the message window pumped on the host's thread, the started libraries, the
// picture board the display callback fills and the live sessions. Members
// are destroyed in the reverse of their order here, which is the order the
// libraries must be left in.
#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

#include "host/src/core/host_event.h"
#include "host/src/core/live_sessions.h"
#include "host/src/core/loaded_modules.h"
#include "host/src/core/message_texts.h"
#include "host/src/core/message_window.h"
#include "host/src/core/picture_board.h"
#include "host/src/core/viewer_libraries.h"

namespace dvrview {

struct HostOptions {
  std::filesystem::path libraryFolder;
  LibraryOptions libraries;
};

class Host final : private MessageContext {
 public:
  explicit Host(const HostOptions& options);  // HostError when anything is missing
  ~Host() override = default;

  LoadedModules& modules() { return modules_; }
  ViewerLibraries& libraries() { return libraries_; }
  PictureBoard& pictures() { return pictures_; }
  LiveSessions& sessions() { return sessions_; }
  HWND window() const { return window_.handle(); }

  // The messages posted since the last call, in words, after waiting up to
  // `wait` for the first one.
  std::vector<HostEvent> Pump(std::chrono::milliseconds wait);

 private:
  const DvrLiveSession* LiveSession(int session) const override;
  void FreeStatusCopy(DvrDownloadStatus* copy) override;
  void AnswerSlotEvent(int index, int type) override;

  LoadedModules modules_;
  MessageWindow window_;
  PictureBoard pictures_;
  ViewerLibraries libraries_;
  LiveSessions sessions_;
};

}  // namespace dvrview
