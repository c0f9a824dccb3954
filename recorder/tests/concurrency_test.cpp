// Sixteen sessions recording at once, each handed over on a thread of its
// own while other threads ask for states, file names and statuses and one
// session is stopped and started over and over: every session's file holds
// its own frames, all of them, in the order they were handed over.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "recorder/tests/support/recorded_reader.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

constexpr int kSessions = CAPTURO_SESSION_COUNT;
constexpr uint32_t kFrames = 150;

std::vector<ScriptedFrame> SessionScript(int session) {
  std::vector<ScriptedFrame> script = Script({.frames = kFrames, .pictureBytes = 1500, .audio = true});
  for (size_t i = 0; i < script.size(); ++i) script[i].payload = PicturePayload(1500, session * 100000 + i);
  return script;
}

TEST(ConcurrencyTest, SixteenSessionsRecordAtOnce) {
  RecorderHarness harness;
  Recorder& recorder = harness.recorder();
  for (int session = 1; session <= kSessions; ++session) {
    ASSERT_EQ(recorder.Initial(session, ("dvr" + std::to_string(session)).c_str(), "cam", 1), 1);
  }
  std::vector<std::vector<ScriptedFrame>> scripts;
  for (int session = 1; session <= kSessions; ++session) scripts.push_back(SessionScript(session));

  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int session = 1; session < kSessions; ++session) {
    threads.emplace_back([&, session] {
      EXPECT_EQ(harness.HandOver(session, scripts[session - 1]), scripts[session - 1].size());
    });
  }
  // The last session is stopped and started again while it is fed.
  threads.emplace_back([&] {
    for (int round = 0; round < 10; ++round) {
      harness.HandOver(kSessions, std::vector<ScriptedFrame>(scripts.back().begin(), scripts.back().begin() + 20));
      recorder.Stop(kSessions);
      recorder.Start(kSessions);
    }
  });
  threads.emplace_back([&] {
    char name[DVR_RECORDER_FILE_NAME_SIZE];
    CapturoStatus status;
    while (!done.load()) {
      for (int session = 1; session <= kSessions; ++session) {
        recorder.IsRecording(session);
        recorder.FileName(session, name);
        recorder.Status(session, &status);
      }
    }
  });
  for (size_t i = 0; i + 1 < threads.size(); ++i) threads[i].join();
  done.store(true);
  threads.back().join();

  for (int session = 1; session <= kSessions; ++session) ASSERT_EQ(recorder.Stop(session), 1);
  for (int session = 1; session < kSessions; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    const std::vector<std::string> files = harness.DataFiles("dvr" + std::to_string(session));
    ASSERT_EQ(files.size(), 1u);
    const std::optional<ReadRecording> recording = ReadDataFile(files[0]);
    ASSERT_TRUE(recording);
    const std::vector<ScriptedFrame>& script = scripts[session - 1];
    ASSERT_EQ(recording->frames.size(), script.size());
    for (size_t i = 0; i < script.size(); ++i) ASSERT_EQ(recording->frames[i].payload, script[i].payload) << i;
  }
  // Each of the restarted recordings is whole in itself.
  for (const std::string& file : harness.DataFiles("dvr" + std::to_string(kSessions))) {
    const std::optional<ReadRecording> recording = ReadDataFile(file);
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->wholeBytes, recording->fileSize);
  }
}

}  // namespace
}  // namespace capturo::testing
