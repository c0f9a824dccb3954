// The live library for the engine's benchmarks.
#include "bench/engine/onwatch_session.h"

#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

namespace dvrengine::bench {

// The engine is created in the initializer list because LiveDllInitial needs it. The log level
// silences FFmpeg's messages below fatal.
LiveLibrary::LiveLibrary() : engine_(DvrLiveEngineCreate()) {
  av_log_set_level(AV_LOG_FATAL);
  LiveDllInitial(nullptr, nullptr, engine_);
}

LiveLibrary::~LiveLibrary() {
  LiveDllClose();
  DvrLiveEngineDestroy(engine_);
}

// The block starts zeroed and each copy stops one byte short of its field, so longer text is cut
// but stays terminated.
int LiveLibrary::LoginTo(int port, const std::string& user, const std::string& password, int channel) {
  DvrLoginParams login{};
  std::strncpy(login.address, "127.0.0.1", sizeof login.address - 1);
  std::strncpy(login.userName, user.c_str(), sizeof login.userName - 1);
  std::strncpy(login.password, password.c_str(), sizeof login.password - 1);
  login.httpPort = static_cast<uint16_t>(port);
  login.connectOption1 = static_cast<uint8_t>(channel);
  int audioNow = 0;
  return Login(0, nullptr, &login, &audioNow, 0);
}

}  // namespace dvrengine::bench
