// A live engine for a test, with its callbacks recorded, short time-outs,
// and connect blocks for a device on loopback.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dvr/engine.h"
#include "dvr/onwatch.h"
#include "engine/tests/support/callback_recorder.h"
#include "engine/tests/support/test_timeouts.h"

namespace dvrengine::testing {

// A connect block as the live library builds one for a new session.
DvrConnectBlock ConnectBlockFor(int port, const std::string& user = "admin", const std::string& password = "secret",
                                int channel = 0, bool audio = false);

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture();
  ~EngineFixture() override;
  // The engine goes first, so that the test's servers see its connections close.
  void TearDown() override;

  DvrLiveEngine* engine() const { return engine_; }
  const DvrLiveEngineVtbl& ops() const { return *engine_->vtbl; }
  // Connects session number (its number in *session) with block; the answer of connect.
  int Connect(int session, DvrConnectBlock& block);
  int CgiRequest(int session, const std::string& credentials, const std::string& url, std::string& answer,
                 int capacity);

  CallbackRecorder recorder_;
  DvrLiveEngine* engine_ = nullptr;
};

}  // namespace dvrengine::testing
