// The play state machine: every transition with the exact engine commands,
// for a play slot and for the download slot, and the engine's refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <map>

#include "playback/src/testing.h"
#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The three values of a play control as the scenarios expect them: mode 0 runs, 1 pauses and 2
// steps. Direction 0 is forward and 1 is backward. 255 stands where a value does not apply, as in
// a pause.
struct Control {
  int mode, direction, level;
};
constexpr Control kPause{1, 255, 255};

// The download command carries no slot index and ends with an extra 0, so one scenario can be
// checked against either form.
std::string ControlCommand(int index, Control control) {
  const std::string values =
      std::to_string(control.mode) + ", " + std::to_string(control.direction) + ", " + std::to_string(control.level);
  return index == REWINDOR_DOWNLOAD_INDEX ? "downloadPlayControl(" + values + ", 0)"
                                          : "playControl(" + std::to_string(index) + ", " + values + ")";
}

// A seek to position 0, which "stop" sends after its pause.
std::string RewindCommand(int index) {
  return index == REWINDOR_DOWNLOAD_INDEX ? "downloadAdjust(0, 0, 0, 0)" : "adjust(" + std::to_string(index) + ", 0, 0, 0, 0)";
}

// One call of a scenario and what must follow from it. The command "stop"
// sends a pause and a seek to the start, written here as the pause control
// followed by "seek".
struct Step {
  // Must be one of the names in the map of PlayControlTest::Call.
  const char* call;
  int result;
  std::vector<Control> controls;
  int state, previous, level;  // previous -1: not checked
  // Defaults to false, so that just the "stop" steps have to name it.
  bool seeks = false;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

// States are written as numbers: 0 playing, 1 paused, 2 fast forward, 3 fast backward, 4 at the
// start, 5 at the end, 6 in error, 7 stopped. Forward levels run from 1 to 4 and backward levels
// from 0 to 4, so the fifth and the sixth press are turned down and send nothing. A pause keeps
// the motion in `previous` and in the level, from which the second pause resumes it. At the start
// only going backward is refused; at the end and in error, only going backward gets the slot out
// again in these steps.
const std::vector<Scenario> kScenarios = {
    {"FastForwardFivePresses",
     {{"fast", 1, {{0, 0, 1}}, 2, 2, 1},
      {"fast", 1, {{0, 0, 2}}, 2, 2, 2},
      {"fast", 1, {{0, 0, 3}}, 2, 2, 3},
      {"fast", 1, {{0, 0, 4}}, 2, 2, 4},
      {"fast", 0, {}, 2, 2, 4}}},
    {"FastBackwardSixPresses",
     {{"rewind", 1, {{0, 1, 0}}, 3, 3, 0},
      {"rewind", 1, {{0, 1, 1}}, 3, 3, 1},
      {"rewind", 1, {{0, 1, 2}}, 3, 3, 2},
      {"rewind", 1, {{0, 1, 3}}, 3, 3, 3},
      {"rewind", 1, {{0, 1, 4}}, 3, 3, 4},
      {"rewind", 0, {}, 3, 3, 4}}},
    {"StepsWhilePaused",
     {{"pause", 1, {kPause}, 1, 0, 0},
      {"fast", 1, {{2, 0, 255}}, 1, 0, 0},
      {"rewind", 1, {{2, 1, 255}}, 1, 0, 0},
      {"pause", 1, {{0, 0, 0}}, 0, 0, 0}}},
    {"ResumeFastBackwardAtLevelZero",
     {{"rewind", 1, {{0, 1, 0}}, 3, 3, 0}, {"pause", 1, {kPause}, 1, 3, 0}, {"pause", 1, {{0, 1, 0}}, 3, 3, 0}}},
    {"ResumeFastForwardAtItsLevel",
     {{"fast", 1, {{0, 0, 1}}, 2, 2, 1},
      {"fast", 1, {{0, 0, 2}}, 2, 2, 2},
      {"pause", 1, {kPause}, 1, 2, 2},
      {"pause", 1, {{0, 0, 2}}, 2, 2, 2}}},
    {"ResumeFromStopped",
     {{"stop", 1, {kPause}, 7, 0, 0, true}, {"pause", 1, {kPause}, 1, 7, 0}, {"pause", 1, {{255, 255, 255}}, 7, 7, 0}}},
    {"StopThenRestore",
     {{"fast", 1, {{0, 0, 1}}, 2, 2, 1}, {"stop", 1, {kPause}, 7, 2, 1, true}, {"restore", 1, {}, 2, 2, 1}}},
    {"PlayResetsAFastMotion",
     {{"rewind", 1, {{0, 1, 0}}, 3, 3, 0},
      {"rewind", 1, {{0, 1, 1}}, 3, 3, 1},
      {"play", 1, {{0, 0, 0}}, 0, 0, 0}}},
    {"FastFromStoppedAndFromTheStart",
     {{"stop", 1, {kPause}, 7, 0, 0, true},
      {"fast", 1, {{0, 0, 1}}, 2, 2, 1},
      {"start", 1, {}, 4, -1, 1},
      {"rewind", 0, {}, 4, -1, 1},
      {"fast", 1, {{0, 0, 1}}, 2, 2, 1}}},
    {"AtTheEnd",
     {{"end", 1, {}, 5, -1, 0},
      {"pause", 0, {}, 5, -1, 0},
      {"fast", 0, {}, 5, -1, 0},
      {"rewind", 1, {{0, 1, 0}}, 3, 3, 0}}},
    {"InError",
     {{"error", 1, {}, 6, -1, 0},
      {"pause", 0, {}, 6, -1, 0},
      {"fast", 0, {}, 6, -1, 0},
      {"rewind", 1, {{0, 1, 0}}, 3, 3, 0}}},
};

// The state machine runs the same for a play slot and for the download.
class PlayControlTest : public PlaybackTest, public ::testing::WithParamInterface<bool> {
 protected:
  // A running play slot, or the download.
  int RunningSlot() {
    if (GetParam()) {
      RewindorDownloadRequest request{};
      std::strcpy(request.targetPath, folder.Path("down.qiv").c_str());
      EXPECT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
      // The start's own commands are dropped, so that the first step of a scenario is compared
      // with its own commands alone.
      engine.TakeCommands();
      return REWINDOR_DOWNLOAD_INDEX;
    }
    const int index = StartSlot(Files(1));
    engine.TakeCommands();
    return index;
  }

  int Call(const std::string& call, int index) {
    // All calls are brought to the form int(int). "stop" passes 0, which stops the slot but keeps
    // it, where 1 would release it.
    static const std::map<std::string, std::function<int(int)>> calls = {
        {"play", PlaybackPlay},
        {"pause", PlaybackPause},
        {"fast", PlaybackFast},
        {"rewind", PlaybackRewind},
        {"stop", [](int i) { return PlaybackStop(i, 0); }},
        {"restore", PlaybackSetStatus},
        {"end", [](int i) { return PlaybackHandleError(static_cast<uint8_t>(i), REWINDOR_EVENT_END_OF_FILE); }},
        {"start", [](int i) { return PlaybackHandleError(static_cast<uint8_t>(i), REWINDOR_EVENT_START_OF_FILE); }},
        {"error", [](int i) { return PlaybackHandleError(static_cast<uint8_t>(i), REWINDOR_EVENT_FILE_ERROR); }},
    };
    // `at` throws on an unknown name, so a misspelt step fails the test at once.
    return calls.at(call)(index);
  }
};

TEST_P(PlayControlTest, Scenarios) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    // Every scenario gets a fresh slot, since its numbers count from state 0 and level 0.
    const int index = RunningSlot();
    for (size_t k = 0; k < scenario.steps.size(); ++k) {
      const Step& step = scenario.steps[k];
      SCOPED_TRACE("step " + std::to_string(k) + ": " + step.call);
      EXPECT_EQ(Call(step.call, index), step.result);
      std::vector<std::string> expected;
      for (const Control& control : step.controls) expected.push_back(ControlCommand(index, control));
      if (step.seeks) expected.push_back(RewindCommand(index));
      // Taking the commands also empties the record, so each step is checked alone. A step without
      // controls proves that nothing was sent.
      EXPECT_THAT(engine.TakeCommands(), ElementsAreArray(expected));
      uint8_t state = 0, previous = 0, level = 0;
      ASSERT_EQ(PlaybackGetStatus(index, &state, &previous, &level), 1);
      EXPECT_EQ(state, step.state);
      if (step.previous >= 0) {
        EXPECT_EQ(previous, step.previous);
      }
      EXPECT_EQ(level, step.level);
    }
    window.Take();
    // Releases the slot or ends the download, so that the next scenario can start one again.
    PlaybackStop(index, 1);
    engine.TakeCommands();
  }
}

TEST_P(PlayControlTest, RefusedFasterLevelIsTakenBack) {
  const int index = RunningSlot();
  // Levels 1 and 2 are accepted and the third press asks for 3. The engine refuses, and the slot
  // goes back to level 2 while it stays in fast forward.
  engine.RefuseControlFromLevel(3);
  EXPECT_EQ(PlaybackFast(index), 1);
  EXPECT_EQ(PlaybackFast(index), 1);
  EXPECT_EQ(PlaybackFast(index), 0);
  uint8_t state = 0, level = 0;
  PlaybackGetStatus(index, &state, nullptr, &level);
  EXPECT_EQ(state, REWINDOR_STATE_FAST_FORWARD);
  EXPECT_EQ(level, 2);
  // The refused level was really sent: the slot learns of the limit from the engine's answer.
  EXPECT_EQ(engine.TakeCommands().back(), ControlCommand(index, {0, 0, 3}));

  // A refusal of the first level leaves level 1: never lower.
  engine.RefuseControlFromLevel(1);
  // Play brings the slot back to normal speed, so the next press asks for level 1 again.
  PlaybackPlay(index);
  EXPECT_EQ(PlaybackFast(index), 0);
  PlaybackGetStatus(index, &state, nullptr, &level);
  // The state is fast forward although the call returned 0, so callers cannot take a 0 to mean
  // that the state is unchanged.
  EXPECT_EQ(state, REWINDOR_STATE_FAST_FORWARD);
  EXPECT_EQ(level, 1);

  // Backward: level 0 is accepted, level 2 is refused and goes back to 1.
  engine.RefuseControlFromLevel(2);
  PlaybackPlay(index);
  EXPECT_EQ(PlaybackRewind(index), 1);
  EXPECT_EQ(PlaybackRewind(index), 1);
  EXPECT_EQ(PlaybackRewind(index), 0);
  PlaybackGetStatus(index, &state, nullptr, &level);
  EXPECT_EQ(state, REWINDOR_STATE_FAST_BACKWARD);
  EXPECT_EQ(level, 1);
}

// A play slot that already runs at normal speed answers 1 without a command, while the download
// sends the control each time.
TEST_P(PlayControlTest, PlayAtNormalSpeedIsSentOnlyToTheDownload) {
  const int index = RunningSlot();
  EXPECT_EQ(PlaybackPlay(index), 1);
  if (index == REWINDOR_DOWNLOAD_INDEX) {
    EXPECT_THAT(engine.TakeCommands(), ElementsAre(ControlCommand(index, {0, 0, 0})));
  } else {
    EXPECT_THAT(engine.TakeCommands(), IsEmpty());
  }
}

// Bool runs each test twice, with false for the play slot and true for the download. The lambda
// puts readable names in place of the parameter numbers.
INSTANTIATE_TEST_SUITE_P(PlaySlotAndDownload, PlayControlTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Download" : "PlaySlot"; });

using PlayCommandsTest = PlaybackTest;

TEST_F(PlayCommandsTest, MotionCommandsNeedAnOpenFile) {
  int index = 0;
  // The slot is set up but not started, so it exists without an open file.
  NewSlot(Files(1), &index);
  EXPECT_EQ(PlaybackPause(index), 0);
  EXPECT_EQ(PlaybackFast(index), 0);
  EXPECT_EQ(PlaybackRewind(index), 0);
  EXPECT_EQ(PlaybackPlay(index), 1);  // already playing forward: nothing to send
  // Indexes just outside the slots and far beyond them. They must be turned down before they are
  // used to reach a slot, and the null pointers given to PlaybackGetStatus do no harm.
  for (int bad : {0, 18, -1, 255, 1 << 20}) {
    EXPECT_EQ(PlaybackPlay(bad), 0);
    EXPECT_EQ(PlaybackPause(bad), 0);
    EXPECT_EQ(PlaybackFast(bad), 0);
    EXPECT_EQ(PlaybackRewind(bad), 0);
    EXPECT_EQ(PlaybackStop(bad, 0), 0);
    EXPECT_EQ(PlaybackSetStatus(bad), 0);
    EXPECT_EQ(PlaybackGetStatus(bad, nullptr, nullptr, nullptr), 0);
  }
  EXPECT_EQ(PlaybackPlay(REWINDOR_DOWNLOAD_INDEX), 0);  // no download
  EXPECT_THAT(engine.TakeCommands(), IsEmpty());
}

TEST_F(PlayCommandsTest, SeekFlipAndSnapshotOfPlaySlots) {
  const int index = StartSlot(Files(1));
  engine.TakeCommands();
  // An answer other than 0 or 1 shows how each call treats it: the seek hands the 7 on unchanged,
  // while the flip gives 1 only for an answer of 1 and so returns 0 here.
  engine.SetAdjustAnswer(7);
  EXPECT_EQ(PlaybackSetPos(index, 123456), 7);
  EXPECT_EQ(PlayImageFlip(index, 2), 0);
  engine.SetAdjustAnswer(1);
  EXPECT_EQ(PlayImageFlip(index, 1), 1);
  const std::string i = std::to_string(index);
  // Both calls use the same engine command. The first value after the index tells them apart, 0
  // for a seek and 3 for a flip, and the second carries the position or the flip value.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("adjust(" + i + ", 0, 123456, 0, 0)", "adjust(" + i + ", 3, 2, 0, 0)",
                                                 "adjust(" + i + ", 3, 1, 0, 0)"));

  // Just leaves a request on the slot. No command goes to the engine, as the empty record at the
  // end of the test confirms.
  EXPECT_EQ(PlaybackSnapshot(index), 1);
  EXPECT_EQ(PlaybackGetFileName(index)->snapshotRequest, 1);
  for (int notAPlaySlot : {0, REWINDOR_DOWNLOAD_INDEX, 18}) {
    EXPECT_EQ(PlaybackSetPos(notAPlaySlot, 1), 0);
    EXPECT_EQ(PlayImageFlip(notAPlaySlot, 1), 0);
    EXPECT_EQ(PlaybackSnapshot(notAPlaySlot), 0);
  }
  EXPECT_THAT(engine.TakeCommands(), IsEmpty());
}

TEST_F(PlayCommandsTest, ReleaseClosesTheFileAndGivesUpTheAudio) {
  // The last argument selects the audio, and the stream kind has it, so this slot holds the audio
  // before it is released.
  const int index = StartSlot(Files(1, "a", kVideoWithAudio), 1, 0, 1);
  engine.TakeCommands();
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), index);
  EXPECT_EQ(PlaybackStop(index, 1), 1);
  // An index of 0 means that no slot has the audio. If the released index stayed here, the next
  // slot to get it would seem to hold the audio.
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("closeFile(" + std::to_string(index) + ")"));
  EXPECT_EQ(PlaybackGetFileName(index), nullptr);
  // A second release finds no slot and returns 0.
  EXPECT_EQ(PlaybackStop(index, 1), 0);

  // The download's release is its stop.
  RewindorDownloadRequest request{};
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 1, 0), 1);
  engine.TakeCommands();
  EXPECT_EQ(PlaybackStop(REWINDOR_DOWNLOAD_INDEX, 1), 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("stopDownload()"));
  EXPECT_EQ(PlaybackGetStatus(REWINDOR_DOWNLOAD_INDEX, nullptr, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace rewindor::testing
