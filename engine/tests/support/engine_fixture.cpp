// The engine test fixture.
#include "engine/tests/support/engine_fixture.h"

#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

namespace dvrengine::testing {

// Runs a live playback engine for one test and wraps its C calls. The constructor creates the
// engine, sets the time-outs and registers the recorder's callback table, so a derived test can
// connect at once. A test fills a block here, passes it to Connect, and reads what came back from
// the recorder. TearDown destroys the engine ahead of the destructor.
DvrConnectBlock ConnectBlockFor(int port, const std::string& user, const std::string& password, int channel,
                                bool audio) {
  DvrConnectBlock block{};
  std::strncpy(block.userName, user.c_str(), sizeof block.userName - 1);
  std::strncpy(block.password, password.c_str(), sizeof block.password - 1);
  std::strncpy(block.address, "127.0.0.1", sizeof block.address - 1);
  block.httpPort = static_cast<uint16_t>(port);
  block.connectOption1 = static_cast<uint8_t>(channel);
  block.audioWanted = audio ? 1 : 0;
  block.pixelFormat = 1;
  return block;
}

EngineFixture::EngineFixture() {
  // The streams the tests cut short would fill the log with FFmpeg's complaints.
  av_log_set_level(AV_LOG_FATAL);
  engine_ = DvrLiveEngineCreate();
  DvrLiveEngineSetTimeouts(engine_, kTestConnectMs, kTestRequestMs);
  engine_->vtbl->registerCallbacks(engine_, &recorder_.table());
}

EngineFixture::~EngineFixture() { DvrLiveEngineDestroy(engine_); }

void EngineFixture::TearDown() {
  // Members of a derived test are destroyed before this base class, so waiting for the destructor
  // would close the connections too late. The null keeps the destructor from passing on the old
  // handle.
  DvrLiveEngineDestroy(engine_);
  engine_ = nullptr;
}

int EngineFixture::Connect(int session, DvrConnectBlock& block) {
  int number = session;
  return ops().connect(engine_, &number, &block, static_cast<int>(sizeof block), 0);
}

int EngineFixture::CgiRequest(int session, const std::string& credentials, const std::string& url,
                              std::string& answer, int capacity) {
  answer.assign(static_cast<size_t>(capacity), '\0');
  int length = capacity;
  const int result = ops().cgiRequest(engine_, session, credentials.c_str(), url.c_str(), answer.data(), &length);
  // The length goes in as the capacity and comes back as the engine's count, which is clamped:
  // with capacity 16, -1 gives 0, 5 stays 5 and 20 gives 16.
  answer.resize(static_cast<size_t>(length < 0 ? 0 : length > capacity ? capacity : length));
  return result;
}

}  // namespace dvrengine::testing
