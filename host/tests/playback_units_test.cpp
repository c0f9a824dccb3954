// The player's words and the names a download gives its files: what a
// script may type, and that no recording name a device sends can make a
// file outside the download folder.
#include <gtest/gtest.h>

#include "host/src/core/host_error.h"
#include "host/src/jobs/download.h"
#include "host/src/jobs/play_control.h"

namespace dvrview::testing {
namespace {

// Checks how player commands are parsed and written back, then the two download helpers: one turns
// a recording's name into a file name, the other picks a recording from a device's list. All of
// them are plain calls on literal values, so no device is needed. A row without an action stands
// for text that must be refused, and its remaining columns are not compared.
TEST(PlayCommandWordsTest, EachWordIsReadBackAsItsCommandAndAnythingElseIsRefused) {
  struct Case {
    const char* text;
    std::optional<PlayAction> action;
    int seconds;
    bool relative;
    const char* written;  // PlayCommandText of it
  } cases[] = {
      {"play", PlayAction::kPlay, 0, false, "play"},
      {" pause ", PlayAction::kPause, 0, false, "pause"},
      {"step", PlayAction::kStepForward, 0, false, "step"},
      {"back", PlayAction::kStepBackward, 0, false, "back"},
      {"fast", PlayAction::kFast, 0, false, "fast"},
      {"reverse\r", PlayAction::kRewind, 0, false, "reverse"},
      {"seek 12", PlayAction::kSeek, 12, false, "seek 12"},
      {"seek +10", PlayAction::kSeek, 10, true, "seek +10"},
      {"seek -10", PlayAction::kSeek, -10, true, "seek -10"},
      {"next", PlayAction::kNext, 0, false, "next"},
      {"previous", PlayAction::kPrevious, 0, false, "previous"},
      {"restart", PlayAction::kRestart, 0, false, "restart"},
      {"seek", std::nullopt, 0, false, nullptr},
      {"seek 1.5", std::nullopt, 0, false, nullptr},
      {"seek 99999999999", std::nullopt, 0, false, nullptr},
      {"pause now", std::nullopt, 0, false, nullptr},
      {"Pause", std::nullopt, 0, false, nullptr},
      {"", std::nullopt, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<PlayCommand> command = ParsePlayCommand(c.text);
    // This has to be an ASSERT: if refused text were accepted, the loop would go on to dereference
    // an empty c.action.
    ASSERT_EQ(command.has_value(), c.action.has_value()) << c.text;
    // Text refused as expected stops here, because there is no command to look into and written is
    // null.
    if (!command) continue;
    EXPECT_EQ(command->action, *c.action) << c.text;
    EXPECT_EQ(command->seconds, c.seconds) << c.text;
    EXPECT_EQ(command->relative, c.relative) << c.text;
    // The written form is normalised: " pause " loses its blanks and "reverse\r" its carriage
    // return, while "seek +10" keeps the sign that tells a relative seek from "seek 10".
    EXPECT_EQ(PlayCommandText(*command), c.written) << c.text;
  }
}

// Replacement goes byte by byte: the six characters of "../../" give six underscores, and the two
// UTF-8 bytes of the accented letter give two. An empty name falls back to "recording".
TEST(DownloadNamesTest, ARecordingNameBecomesAPlainFileNameInTheFolder) {
  struct Case {
    const char* name;
    const char* base;
  } cases[] = {
      {"CH01_0001", "CH01_0001"},
      {"../../etc/x", "______etc_x"},
      {"/abs", "_abs"},
      {"..", "__"},
      {".hidden", "_hidden"},
      {"a b\\c:d", "a_b_c_d"},
      {"caf\xc3\xa9", "caf__"},
      {"", "recording"},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadFileBase(c.name), c.base) << c.name;
}

TEST(DownloadNamesTest, TheRecordingIsChosenByNameThenChannelElseTheFirst) {
  // Channel 2 has two entries, so choosing by channel alone also shows that the earlier one wins.
  const std::vector<ListedRecording> list = {{"CH01_0001", 1, {}}, {"CH02_0002", 2, {}}, {"CH02_0003", 2, {}}};
  EXPECT_EQ(ChooseRecording(list, std::nullopt, std::nullopt).name, "CH01_0001");
  EXPECT_EQ(ChooseRecording(list, "CH02_0003", std::nullopt).name, "CH02_0003");
  EXPECT_EQ(ChooseRecording(list, std::nullopt, 2).name, "CH02_0002");
  // Name and channel must both fit. The recording exists, but on channel 2, so this throws instead
  // of ignoring one of the two.
  EXPECT_THROW(ChooseRecording(list, "CH02_0003", 1), HostError);
  EXPECT_THROW(ChooseRecording(list, std::nullopt, 3), HostError);
  EXPECT_THROW(ChooseRecording({}, std::nullopt, std::nullopt), HostError);
}

}  // namespace
}  // namespace dvrview::testing
