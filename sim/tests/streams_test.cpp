// The live streams of a running dvrsim: MJPEG parts that decode as JPEGs of
// the profile's size whose device time advances, sound as mu-law at its pace
// and pitch, event notices as status-text blocks.
#include <gtest/gtest.h>
#include <httplib.h>
#include <turbojpeg.h>

#include <cmath>
#include <thread>

#include "sim/src/media/mulaw_tone.h"
#include "sim/testing/http.h"
#include "sim/testing/sim_process.h"

namespace dvrsim::testing {
namespace {

// The size is filled in from the header alone, so width and height can be right while ok stays
// false because the picture data did not decode.
struct Decoded {
  int width = 0, height = 0;
  bool ok = false;
};

Decoded Decode(const std::string& jpeg) {
  tjhandle handle = tjInitDecompress();
  Decoded d;
  int subsampling = 0, colourspace = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  // The header is read first because the pixel buffer can only be sized once width and height are
  // known.
  if (tjDecompressHeader3(handle, bytes, jpeg.size(), &d.width, &d.height, &subsampling, &colourspace) == 0) {
    // Three bytes a pixel for TJPF_RGB, so 704 by 576 needs 1,216,512 bytes; the cast makes the
    // product size_t rather than int.
    std::vector<unsigned char> rgb(size_t(d.width) * d.height * 3);
    // The 0 after the width is the row pitch, which tells TurboJPEG that rows follow each other
    // without padding, as the buffer size assumes.
    d.ok = tjDecompress2(handle, bytes, jpeg.size(), rgb.data(), d.width, 0, d.height, TJPF_RGB, 0) == 0;
  }
  tjDestroy(handle);
  return d;
}

// The text of the JPEG's comment segment right after its start.
std::string CommentOf(const std::string& jpeg) {
  // A JPEG starts with FF D8, so a comment segment that comes first has its marker FF FE at bytes
  // 2 and 3 and its length at 4 and 5.
  if (jpeg.size() < 6 || static_cast<uint8_t>(jpeg[2]) != 0xFF || static_cast<uint8_t>(jpeg[3]) != 0xFE) return "";
  // The length is big-endian and counts its own two bytes. The 31 characters of "devtime=" plus a
  // 23-character time give 33, stored as 00 21, and 33 - 2 gives the text back.
  const size_t length = (static_cast<uint8_t>(jpeg[4]) << 8) | static_cast<uint8_t>(jpeg[5]);
  return jpeg.substr(6, length - 2);
}

// args[1] labels the case in failure output, so the type's value must stay second in args.
struct VideoCase {
  std::vector<std::string> args;
  int channel;
  int width, height, fps;
};

// The first row passes neither size nor rate, so it checks the defaults of its type; the others
// each override one of them and keep the default of the other.
const VideoCase kVideo[] = {
    {{"--type", "40"}, 3, 704, 576, 25},
    {{"--type", "2", "--size", "320x240"}, 1, 320, 240, 25},
    {{"--type", "39", "--fps", "10"}, 0, 704, 576, 10},
};

TEST(StreamsTest, PicturesDecodeAtTheProfileSizeAndTheirDeviceTimeAdvances) {
  for (const VideoCase& c : kVideo) {
    SCOPED_TRACE(c.args[1] + " channel " + std::to_string(c.channel));
    SimProcess sim(c.args);
    auto client = sim.Client();
    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    const std::string body = ReadStream(*client, "/stream/video?channel=" + std::to_string(c.channel),
                                        std::chrono::milliseconds(1000), 50u << 20, &status);
    // The rate is judged against measured time, since connecting and closing add to the second
    // asked for.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status, 200);
    std::vector<MjpegPart> parts = SplitParts(body);
    ASSERT_GE(parts.size(), 3u);
    // The picture rate holds, give or take what a loaded machine does to it.
    EXPECT_GE(parts.size(), size_t(c.fps * seconds * 0.5));
    // At 25 pictures a second over exactly one second the bounds are 12 and 39 parts; at 10 they
    // are 5 and 17.
    EXPECT_LE(parts.size(), size_t(c.fps * seconds * 1.5) + 2);
    for (size_t i = 0; i < parts.size(); ++i) {
      Decoded d = Decode(parts[i].jpeg);
      EXPECT_TRUE(d.ok) << "part " << i;
      EXPECT_EQ(d.width, c.width);
      EXPECT_EQ(d.height, c.height);
      EXPECT_EQ(CommentOf(parts[i].jpeg), "devtime=" + parts[i].deviceTime);
      EXPECT_EQ(parts[i].deviceTime.size(), 23u) << parts[i].deviceTime;
      if (i > 0) {
        // The times are compared as text, which is why their length is fixed above: without
        // padding, "9" would sort after "10".
        EXPECT_GT(parts[i].deviceTime, parts[i - 1].deviceTime);
      }
    }
  }
}

TEST(StreamsTest, WatchersOfOneChannelShareEachPicture) {
  SimProcess sim({"--type", "31"});
  std::string first, second;
  // The second watcher has its own client and thread so that both streams are open at once.
  std::thread other([&] {
    auto client = sim.Client();
    second = ReadStream(*client, "/stream/video?channel=2", std::chrono::milliseconds(800), 50u << 20);
  });
  auto client = sim.Client();
  first = ReadStream(*client, "/stream/video?channel=2", std::chrono::milliseconds(800), 50u << 20);
  // The join must come before second is read, as the other thread writes it.
  other.join();
  std::vector<MjpegPart> a = SplitParts(first), b = SplitParts(second);
  int shared = 0;
  // Pictures are paired by device time, not by index, because the two watchers may join at
  // different pictures.
  for (const MjpegPart& p : a) {
    for (const MjpegPart& q : b) {
      if (p.deviceTime == q.deviceTime) {
        EXPECT_EQ(p.jpeg, q.jpeg);
        ++shared;
      }
    }
  }
  EXPECT_GE(shared, 5) << "both watchers get the same pictures, made once";
}

TEST(StreamsTest, SoundIsMulawAtItsPaceWithAPitchForEachChannel) {
  SimProcess sim({"--type", "39"});
  for (int channel : {1, 4}) {
    auto client = sim.Client();
    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    const std::string sound = ReadStream(*client, "/stream/audio?channel=" + std::to_string(channel),
                                         std::chrono::milliseconds(1000), 1u << 20, &status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status, 200);
    // Sound must arrive in whole blocks, even when the reader stops at a time limit.
    EXPECT_EQ(sound.size() % kAudioBlockBytes, 0u);
    EXPECT_GE(double(sound.size()), kAudioRate * seconds * 0.6);
    EXPECT_LE(double(sound.size()), kAudioRate * seconds * 1.3 + 2 * kAudioBlockBytes);
    int crossings = 0;
    for (size_t i = 1; i < sound.size(); ++i) {
      const bool before = LinearOf(static_cast<uint8_t>(sound[i - 1])) >= 0;
      const bool now = LinearOf(static_cast<uint8_t>(sound[i])) >= 0;
      // Each change of sign between neighbouring samples adds one.
      crossings += before != now;
    }
    // A tone crosses zero twice a period, and a mu-law sample is one byte, so size over rate is
    // the length of the sound in seconds. For example, 880 crossings in one second of sound make
    // 440 Hz, however long the transfer took.
    const double frequency = crossings / 2.0 / (double(sound.size()) / kAudioRate);
    EXPECT_NEAR(frequency, ToneFrequency(channel), 15) << "channel " << channel;
  }
}

TEST(StreamsTest, EventsArriveAsStatusTextBlocks) {
  SimProcess sim({"--type", "40"});
  std::string events;
  std::thread reader([&] {
    auto client = sim.Client();
    // Both blocks are 112 bytes; a line feed between them keeps the stream alive.
    events = ReadStream(*client, "/stream/events", std::chrono::milliseconds(4000), 112);
  });
  // Gives the reader time to connect before the first notice is raised.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto admin = sim.AdminClient();
  int status = 0;
  // Setting the clock makes the Time lines predictable; the checks below stop at the minute
  // because the seconds may have moved on.
  PostAdmin(*admin, "/admin/clock?time=2026-12-18%2013:12:19", &status);
  EXPECT_EQ(status, 200);
  PostAdmin(*admin, "/admin/event?kind=motion&channel=3", &status);
  EXPECT_EQ(status, 200);
  PostAdmin(*admin, "/admin/event?kind=video_loss&channel=8", &status);
  reader.join();
  const size_t first = events.find("Event=motion\nTime=2026/12/18 13:12:");
  ASSERT_NE(first, std::string::npos) << events;
  // Channel is a bit mask with channel 1 as the lowest bit: channel 3 is 1 << 2, or 0x0004, and
  // channel 8 is 1 << 7, or 0x0080. Searching from first also proves the order of the two blocks.
  EXPECT_NE(events.find("\nChannel=0x0004\n\nEvent=video_loss\nTime=2026/12/18 13:12:", first), std::string::npos)
      << events;
  EXPECT_NE(events.find("\nChannel=0x0080\n\n"), std::string::npos) << events;
}

TEST(StreamsTest, WatchersShowAsOnlineUsers) {
  SimProcess sim({"--type", "39"});
  std::thread watcher([&] {
    auto client = sim.Client();
    ReadStream(*client, "/stream/video?channel=5", std::chrono::milliseconds(1500), 50u << 20);
  });
  // The question falls inside the watcher's 1500 ms, leaving about a second of streaming to spare.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto client = sim.Client();
  auto online = client->Get("/cgi-bin/guest/UserInfo.cgi?action=get");
  ASSERT_TRUE(online);
  // The count is 1 although two clients are in use: the one asking for the page is not listed,
  // only the one holding a stream.
  EXPECT_EQ(online->body, "0\nOK\nOnline-Number=1\nUsername=admin\nIPAddress=127.0.0.1\nLevel=SUPERVISOR\nMedia=MJPEG\n");
  watcher.join();
}

}  // namespace
}  // namespace dvrsim::testing
