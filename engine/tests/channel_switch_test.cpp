// A channel switch of a running live session, through libOnwatch.so and this
// engine against dvrsim on loopback: the view key of the four-channel DVR
// brings the new channel's sound along with its pictures, the old channel's
// sound stream closes, and a session without sound opens none.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/tests/support/onwatch_host.h"
#include "engine/tests/support/sim_device.h"
#include "engine/tests/support/sound_tap.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

// dvrsim's sound is a tone whose pitch tells the channel: 400 Hz for channel
// 1 and 100 Hz higher for each channel after it.
constexpr double SimPitch(int channel) { return 300.0 + 100.0 * channel; }
// A whole 40 ms block of one tone measures within about 15 Hz of its pitch.
constexpr double kPitchTolerance = 40.0;
constexpr int kChannels = 4;  // the DVR of type 31

// The pitch of 8000 Hz PCM from its zero crossings.
double PitchOf(const SoundBlock& samples) {
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] >= 0) != (samples[i] >= 0);
  return crossings / 2.0 / (static_cast<double>(samples.size()) / 8000.0);
}

// The channel whose tone a block is; 0 when it is none of them (no sound, or
// the tones of two channels in one block).
int ChannelHeard(const SoundBlock& block) {
  if (block.empty()) return 0;
  const double pitch = PitchOf(block);
  for (int channel = 1; channel <= kChannels; ++channel) {
    if (std::abs(pitch - SimPitch(channel)) <= kPitchTolerance) return channel;
  }
  return 0;
}

std::vector<int> ChannelsHeard(const std::vector<SoundBlock>& blocks, size_t from = 0) {
  std::vector<int> channels;
  for (size_t i = from; i < blocks.size(); ++i) channels.push_back(ChannelHeard(blocks[i]));
  return channels;
}

std::string Text(const std::vector<int>& channels) {
  std::string text;
  for (int channel : channels) text += std::to_string(channel) + " ";
  return text;
}

// The streams the device has open now, as its state lists them.
std::string OpenStreams(const SimDevice& sim) {
  const std::string state = sim.AdminGet("/admin/state");
  const size_t at = state.find("\"streams\":");
  return at == std::string::npos ? std::string() : state.substr(at);
}

// The device has a stream of kind ("video", "audio") on channel open now.
bool StreamOpen(const SimDevice& sim, const std::string& kind, int channel) {
  return OpenStreams(sim).find("\"kind\":\"" + kind + "\",\"channel\":" + std::to_string(channel) + ",") !=
         std::string::npos;
}

class ChannelSwitchTest : public OnwatchHost {
 protected:
  void SetUp() override {
    OnwatchHost::SetUp();
    ASSERT_TRUE(tap_.Install(engine_));
  }

  SoundTap tap_;  // outlives the engine: TearDown destroys the engine first
};

TEST_F(ChannelSwitchTest, TheSoundFollowsTheViewKeyToTheNewChannelAndTheOldSoundStreamCloses) {
  SimDevice sim({"--type", "31", "--size", "176x144", "--fps", "10"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword, false, 1, true);
  ASSERT_GT(n, 0);
  Run(n);
  ASSERT_TRUE(Eventually([&] { return tap_.Heard(n).size() >= 5; }, 5s)) << "no sound before the switch";

  const std::vector<int> before = ChannelsHeard(tap_.Heard(n));
  EXPECT_EQ(before, std::vector<int>(before.size(), 1)) << Text(before);
  ASSERT_EQ(SendDvrCommand(static_cast<unsigned char>(n), 2, nullptr), 1);  // the view key of camera 3
  ASSERT_TRUE(Eventually([&] { return StreamOpen(sim, "video", 3); }, 5s)) << "the pictures did not switch";

  // Channel 1 for the blocks that were under way, then channel 3 only, each
  // block whole: nothing of channel 1 after channel 3 has begun, nor in it.
  const auto heardSince = [&] { return ChannelsHeard(tap_.Heard(n), before.size()); };
  EXPECT_TRUE(Eventually([&] { return std::ranges::count(heardSince(), 3) >= 10; }, 5s)) << Text(heardSince());
  const std::vector<int> after = heardSince();
  const auto firstNew = std::ranges::find_if(after, [](int channel) { return channel != 1; });
  const std::vector<int> newSound(firstNew, after.end());
  EXPECT_EQ(newSound, std::vector<int>(newSound.size(), 3)) << Text(after);
  EXPECT_TRUE(Eventually([&] { return StreamOpen(sim, "audio", 3) && !StreamOpen(sim, "audio", 1); }, 3s))
      << OpenStreams(sim);
}

TEST_F(ChannelSwitchTest, ASessionWithoutSoundOpensNoSoundStreamAtASwitch) {
  SimDevice sim({"--type", "31", "--size", "176x144", "--fps", "10"});
  const int n = LoginTo(sim.port(), kSimUser, kSimPassword, false, 1, false);
  ASSERT_GT(n, 0);
  Run(n);
  ASSERT_TRUE(Eventually([&] { return display_.Count(n) >= 3; }, 5s));
  ASSERT_EQ(SendDvrCommand(static_cast<unsigned char>(n), 2, nullptr), 1);
  ASSERT_TRUE(Eventually([&] { return StreamOpen(sim, "video", 3); }, 5s));
  const size_t shown = display_.Count(n);
  ASSERT_TRUE(Eventually([&] { return display_.Count(n) >= shown + 3; }, 5s)) << "no pictures after the switch";
  for (int channel = 1; channel <= kChannels; ++channel) EXPECT_FALSE(StreamOpen(sim, "audio", channel)) << channel;
  EXPECT_TRUE(tap_.Heard(n).empty());
}

}  // namespace
}  // namespace dvrengine::testing
