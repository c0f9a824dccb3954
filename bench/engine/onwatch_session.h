// For the engine's benchmarks: the live library with this engine, and a
// session logged in to a device on loopback.
#pragma once

#include <string>

#include "dvr/engine.h"
#include "dvr/onwatch.h"

namespace dvrengine::bench {

class LiveLibrary {
 public:
  LiveLibrary();   // LiveDllInitial with a new engine
  ~LiveLibrary();  // LiveDllClose, then the engine goes
  DvrLiveEngine* engine() const { return engine_; }
  // Login to 127.0.0.1:port; the session number, or Login's failure.
  int LoginTo(int port, const std::string& user, const std::string& password, int channel = 0);

 private:
  DvrLiveEngine* engine_;
};

}  // namespace dvrengine::bench
