// The parts of `dvrview serve` that need no browser: the access token and
// its cookie, the devices' file and channel lists, the tiles' sizes,
// shrinking and encoding, the tiles' states through a loss, and the work
// handed to the host's thread.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <sys/stat.h>

#include <thread>

#include "common/testing/temp_folder.h"
#include "host/src/core/host_error.h"
#include "host/src/serve/access_token.h"
#include "host/src/serve/device_list.h"
#include "host/src/serve/host_tasks.h"
#include "host/src/serve/jpeg_tiles.h"
#include "host/src/serve/tile_board.h"
#include "host/src/serve/tile_stream.h"

namespace dvrview::testing {
namespace {

using dvr::testing::TempFolder;
using namespace std::chrono_literals;

// Exercises the pieces behind the web view one at a time, on literals, small pictures made in
// memory, files in a temporary folder and a task queue served by the test's own thread. Bad input
// is reported in different ways, which the tests keep apart: a wrong token is simply no match, a
// missing cookie gives an empty value and bad tile sizes an empty optional, while channel lists,
// device files, the encoder and the task queue throw HostError.
TEST(AccessTokenTest, RandomHexTokensMatchOnlyThemselves) {
  const AccessToken token, other;
  EXPECT_EQ(token.text().size(), 64u);
  EXPECT_EQ(token.text().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(token.text(), other.text());
  const std::string text = token.text();
  EXPECT_TRUE(token.Matches(text));
  // Near misses: nothing, one digit short, one too many, another token, a changed first digit and
  // a NUL in the last place. The last two keep the length at 64, so comparing lengths alone would
  // not catch them. Choosing 'b' when the first digit is 'a' makes sure it really changes.
  for (const std::string& wrong : {std::string(), text.substr(0, 63), text + "0", other.text(),
                                   std::string(1, text[0] == 'a' ? 'b' : 'a') + text.substr(1), text.substr(0, 63) + '\0'}) {
    EXPECT_FALSE(token.Matches(wrong)) << wrong;
  }
}

// The name has to match as a whole: it is the tail of "xdvrview_access_80" and the start of
// "dvrview_access_8080", and neither may count. A name without "=" gives the same empty value as a
// missing cookie.
TEST(AccessTokenTest, CookieValueFindsTheNamedCookieOnly) {
  struct Case {
    const char* header;
    const char* value;
  } cases[] = {
      {"", ""},
      {"a=1", ""},
      {"dvrview_access_80=abc", "abc"},
      {"x=1; dvrview_access_80=abc; y=2", "abc"},
      {"xdvrview_access_80=abc", ""},
      {"dvrview_access_8080=abc", ""},
      {"dvrview_access_80", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieValue(c.header, "dvrview_access_80"), c.value) << c.header;
}

TEST(DeviceListTest, ChannelLists) {
  EXPECT_EQ(ParseChannels("1-4"), (std::vector<int>{1, 2, 3, 4}));
  // Channels keep the order in which they were written, and a repeat is dropped: the second 3 adds
  // nothing.
  EXPECT_EQ(ParseChannels(" 3, 1-2 ,3"), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(ParseChannels("0"), (std::vector<int>{0}));
  // Covers an empty list, a range running backwards, channels out of range, an empty item and
  // malformed ranges.
  for (const char* wrong : {"", "4-1", "17", "-1", "1,,2", "a", "1-", "1-2-3"}) {
    EXPECT_THROW(ParseChannels(wrong), HostError) << wrong;
  }
}

TEST(DeviceListTest, ReadsDevicesAndNamesTheLineOfAMistake) {
  TempFolder folder;
  // The second device leaves out user and channels, so the defaults "admin" and channel 1 are seen
  // below. Its password file is named without a folder and is found beside the list.
  const std::string good = "# two devices\n[device]\naddress = 127.0.0.1:8080\nuser = op\npassword = s3cret\n"
                           "channels = 1-2\n\n[device]\naddress=10.0.0.5:81\npassword-file = pw\n";
  const std::string path = folder.Write("devices.conf", std::span(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
  const std::string passwordFile = folder.Write("pw", std::span(reinterpret_cast<const uint8_t*>("other\n"), 6));
  // Both files hold a password and must be private before the first read, whatever mode they were
  // created with.
  chmod(path.c_str(), 0600);
  chmod(passwordFile.c_str(), 0600);
  const std::vector<ServedDevice> devices = ReadDeviceList(path);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].login.device.text(), "127.0.0.1:8080");
  EXPECT_EQ(devices[0].login.user, "op");
  EXPECT_EQ(devices[0].login.password, "s3cret");
  EXPECT_EQ(devices[0].channels, (std::vector<int>{1, 2}));
  EXPECT_EQ(devices[1].login.user, "admin");
  EXPECT_EQ(devices[1].login.password, "other");
  EXPECT_EQ(devices[1].channels, (std::vector<int>{1}));

  // A password other users can read is refused, in the file or beside it.
  chmod(path.c_str(), 0644);
  EXPECT_THROW(ReadDeviceList(path), HostError);
  // The list is made private again first, so the next refusal can only come from the password
  // file, which its group may now read.
  chmod(path.c_str(), 0600);
  chmod(passwordFile.c_str(), 0640);
  EXPECT_THROW(ReadDeviceList(path), HostError);

  struct Case {
    const char* text;
    const char* where;
  } wrong[] = {
      {"address = 1.2.3.4:80\n", ":1:"},
      {"[device]\naddress = nowhere\n", ":2:"},
      {"[device]\naddress = 1.2.3.4:80\ncolour = red\n", ":3:"},
      {"[device]\naddress = 1.2.3.4:80\nchannels = 9-2\n", ":3:"},
      {"[device]\njust text\n", ":2:"},
      {"[device]\nuser = admin\n", "has no address"},
  };
  for (const Case& c : wrong) {
    const std::string file = folder.Write("wrong.conf", std::span(reinterpret_cast<const uint8_t*>(c.text), strlen(c.text)));
    // Caught by hand because the message matters too: it has to name the line of the mistake, or
    // the missing address.
    try {
      ReadDeviceList(file);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos) << error.what();
    }
  }
}

TEST(TileStreamTest, TileSizes) {
  const auto sizes = ParseTileSizes("1:320x240,16:64x48");
  ASSERT_TRUE(sizes);
  EXPECT_EQ(sizes->size(), 2u);
  EXPECT_EQ(sizes->at(16).width, 64);
  EXPECT_EQ(sizes->at(16).height, 48);
  // Among these are numbers out of range (0 and 18), sizes too small or too large, and a trailing
  // comma.
  for (const char* wrong : {"", "1", "1:320", "0:320x240", "18:320x240", "1:4x4", "1:320x240,", "1:x240", "1:320x99999", "a:1x1"}) {
    EXPECT_FALSE(ParseTileSizes(wrong)) << wrong;
  }
}

// Three bytes a pixel in the order red, green, blue, with no padding between rows.
Picture Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  Picture picture{width, height, {}, 0};
  for (int i = 0; i < width * height; ++i) picture.rgb.insert(picture.rgb.end(), {r, g, b});
  return picture;
}

TEST(JpegTilesTest, FitsKeepingProportionsAndNeverEnlarges) {
  const Picture picture = Filled(352, 288, 0, 0, 0);
  struct Case {
    TileSize box, fitted;
  } cases[] = {
      {{176, 176}, {176, 144}},  // width bounds
      {{400, 144}, {176, 144}},  // height bounds
      {{1000, 1000}, {352, 288}},
      {{0, 0}, {352, 288}},
  };
  // A 176x176 box halves the width of 352, and 288 follows to 144; a 400x144 box gives the same
  // result from the height. A larger box leaves the picture as it is, and 0x0 sets no bound.
  for (const Case& c : cases) {
    const TileSize fitted = FitInto(picture, c.box);
    EXPECT_EQ(fitted.width, c.fitted.width) << c.box.width << "x" << c.box.height;
    EXPECT_EQ(fitted.height, c.fitted.height) << c.box.width << "x" << c.box.height;
  }
}

TEST(JpegTilesTest, ShrinkingAveragesTheCoveredPixels) {
  // 4x2: a black and white pair, then two greys, over two rows.
  Picture picture{4, 2, {0, 0, 0, 255, 255, 255, 100, 100, 100, 100, 100, 100,
                         0, 0, 0, 255, 255, 255, 10, 20, 30, 10, 20, 30}, 7};
  const Picture half = Shrunk(picture, {2, 1});
  ASSERT_EQ(half.rgb.size(), 6u);
  // Each new pixel covers 2x2 old ones. On the left (0 + 255 + 0 + 255) / 4 is 127.5, rounded up
  // to 128; on the right, red is (100 + 100 + 10 + 10) / 4 = 55.
  EXPECT_EQ(half.rgb, (std::vector<uint8_t>{128, 128, 128, 55, 60, 65}));
  EXPECT_EQ(half.shownMs, 7);
}

TEST(JpegTilesTest, EncodesAPictureThatDecodesToItsSizeAndColour) {
  JpegEncoder encoder;
  const std::vector<uint8_t> jpeg = encoder.Encode(Filled(64, 48, 200, 40, 40));
  tjhandle decoder = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colours = 0;
  // The size is read from the header first, because the buffer for the pixels depends on it.
  ASSERT_EQ(tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colours), 0);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  ASSERT_EQ(tjDecompress2(decoder, jpeg.data(), jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0), 0);
  tjDestroy(decoder);
  // JPEG is lossy, so the colour only has to come back within 8 of what went in.
  EXPECT_NEAR(rgb[0], 200, 8);
  EXPECT_NEAR(rgb[1], 40, 8);
  EXPECT_THROW(encoder.Encode(Picture{}), HostError);
}

HostEvent EventOf(EventKind kind, int session) {
  HostEvent event;
  event.kind = kind;
  event.session = session;
  return event;
}

TEST(TileBoardTest, FollowsALossAndKeepsTheChanges) {
  TileBoard board;
  Tile tile;
  tile.session = 3;
  tile.device = "127.0.0.1:80";
  tile.channel = 2;
  board.Add(tile);
  board.Follow(EventOf(EventKind::kLost, 3));
  board.Follow(EventOf(EventKind::kReconnecting, 3));
  board.Follow(EventOf(EventKind::kReconnectWait, 3));  // still reconnecting: no new change
  board.Follow(EventOf(EventKind::kEventNotice, 3));   // not about the connection
  board.Follow(EventOf(EventKind::kLost, 9));          // not a tile
  EXPECT_NE(board.Json().find("\"state\":\"reconnecting\""), std::string::npos) << board.Json();
  board.Follow(EventOf(EventKind::kRelogged, 3));
  const std::string json = board.Json();
  // The leading brace finds only objects that begin with a state, which are the recorded changes.
  // As live is known to be present, the two order checks also prove that the other two were found.
  const size_t lost = json.find("{\"state\":\"lost\""), reconnecting = json.find("{\"state\":\"reconnecting\""),
               live = json.find("{\"state\":\"live\"");
  ASSERT_NE(live, std::string::npos) << json;
  EXPECT_LT(lost, reconnecting) << json;
  EXPECT_LT(reconnecting, live) << json;
  EXPECT_NE(json.find("\"tile\":3,\"device\":\"127.0.0.1:80\",\"channel\":2"), std::string::npos) << json;
  // An event for an unknown session must not create a tile.
  EXPECT_FALSE(board.Has(9));
}

TEST(HostTasksTest, WorkRunsOnTheHostThreadAndItsFailureComesBack) {
  HostTasks tasks;
  std::atomic<bool> stop{false};
  std::thread::id ranOn;
  // Plays the part of the host's loop: queued work runs only when this thread calls RunQueued.
  std::thread host([&] {
    while (!stop) {
      tasks.RunQueued();
      std::this_thread::sleep_for(1ms);
    }
  });
  EXPECT_EQ(tasks.Call([&] { ranOn = std::this_thread::get_id(); return std::string("done"); }, 5s), "done");
  // ranOn needs no lock, as Call returns only after the work has set it.
  EXPECT_EQ(ranOn, host.get_id());
  // The exception is thrown on the host thread and must reach the caller as a HostError. The
  // lambda names its return type because it only throws, and would otherwise be taken to return
  // void.
  EXPECT_THROW(tasks.Call([]() -> std::string { throw HostError("refused"); }, 5s), HostError);
  stop = true;
  // From here on nothing serves the queue, which the next call relies on to run into its 20 ms
  // bound.
  host.join();
  // Nobody runs it: the caller's wait ends at its bound; after Close nothing is taken.
  EXPECT_THROW(tasks.Call([] { return std::string(); }, 20ms), HostError);
  tasks.Close();
  EXPECT_THROW(tasks.Call([] { return std::string(); }, 5s), HostError);
}

}  // namespace
}  // namespace dvrview::testing
