// The device's recordings: named by the search lists, fetched whole in the
// recording media format (group file, parts, indexes), and refused part by
// part while the disk is full.
#include <gtest/gtest.h>
#include <httplib.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstring>

#include "dvr/recording_media.h"
#include "sim/testing/http.h"
#include "sim/testing/sim_process.h"

namespace dvrsim::testing {
namespace {

// Fetches recordings from a running device over HTTP and checks them byte by byte against the
// structs of the recording format. Fetch brings the body and status, At copies a struct out of the
// body at an offset, and DecodesAs tries a picture's payload. At copies because a record may start
// at any address, and gives a zeroed record when the bytes run out, so a cut file is not read past
// its end. The largest test goes from the group file to its parts, and checks each part's index
// against the picture offsets collected from its data.
template <typename Record>
Record At(const std::string& bytes, size_t offset) {
  Record record{};
  if (offset + sizeof record <= bytes.size()) std::memcpy(&record, bytes.data() + offset, sizeof record);
  return record;
}

// True only when the header can be read, the size is the expected one and the pixels decode
// without an error.
bool DecodesAs(const std::string& jpeg, int width, int height) {
  tjhandle handle = tjInitDecompress();
  int w = 0, h = 0, subsampling = 0, colourspace = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  bool ok = tjDecompressHeader3(handle, bytes, jpeg.size(), &w, &h, &subsampling, &colourspace) == 0 && w == width &&
            h == height;
  std::vector<unsigned char> rgb(size_t(w) * h * 3);
  // The && skips decoding when the header or size was wrong, and with no early return the handle
  // is freed on every path.
  ok = ok && tjDecompress2(handle, bytes, jpeg.size(), rgb.data(), w, 0, h, TJPF_RGB, 0) == 0;
  tjDestroy(handle);
  return ok;
}

// When no answer comes the body is "" and the status 0, which no HTTP answer has. A caller that
// must tell an empty body from a failure has to pass status.
std::string Fetch(httplib::Client& client, const std::string& target, int* status = nullptr) {
  auto answer = client.Get(target.c_str());
  if (status) *status = answer ? answer->status : 0;
  return answer ? answer->body : "";
}

class RecordingsTest : public ::testing::Test {
 protected:
  // The size and frame rate set here are the numbers the format test expects: 352 by 288, and 10
  // pictures a second.
  SimProcess sim{{"--type", "40", "--size", "352x288", "--fps", "10"}};
  std::unique_ptr<httplib::Client> client = sim.Client();
  // Asks for the first page of the current search list. After an event_search the same request
  // gives what that search found, so its answer depends on what was asked before.
  const std::string list = "/cgi-bin/supervisor/NetworkBk.cgi?action=query&type=search_list&command=first&hdd_num=0"
                           "&list_num=0&list_type=ALL";
};

TEST_F(RecordingsTest, TheSearchListsNameTheRecordings) {
  const std::string all = Fetch(*client, list);
  ASSERT_TRUE(all.starts_with("0\nOK\nCH01_0001 1 ")) << all;
  EXPECT_NE(all.find("\nCH02_0002 2 "), std::string::npos) << all;
  // A motion search of channel 2 finds only the recording motion made there.
  ASSERT_EQ(Fetch(*client, "/cgi-bin/supervisor/NetworkBk.cgi?action=event_search&hdd_num=0&event=motion&channel=2"
                           "&start_time=2000%201%201%200%200%200"),
            "0\nOK\n");
  // The event_search itself answers only "0\nOK\n"; its findings are read with the list request
  // used above.
  const std::string motion = Fetch(*client, list);
  EXPECT_TRUE(motion.starts_with("0\nOK\nCH02_0002 2 ")) << motion;
  EXPECT_EQ(motion.find("CH01"), std::string::npos) << motion;
}

TEST_F(RecordingsTest, ARecordingIsFetchedWholeInTheRecordingFormat) {
  int status = 0;
  const std::string group = Fetch(*client, "/stream/recording?name=CH02_0002&group=1", &status);
  ASSERT_EQ(status, 200);
  // The group file is nothing but its header; the parts are fetched one by one.
  ASSERT_EQ(group.size(), sizeof(DvrGroupHeader));
  const auto groupHeader = At<DvrGroupHeader>(group, 0);
  EXPECT_EQ(groupHeader.magic, DVR_GROUP_MAGIC);
  // An ASSERT, since the loop below runs over this count.
  ASSERT_EQ(groupHeader.partCount, 2);

  for (int part = 0; part < groupHeader.partCount; ++part) {
    SCOPED_TRACE("part " + std::to_string(part));
    const std::string base = "/stream/recording?name=CH02_0002&part=" + std::to_string(part);
    const std::string data = Fetch(*client, base, &status);
    ASSERT_EQ(status, 200);
    const std::string index = Fetch(*client, base + "&index=1", &status);
    ASSERT_EQ(status, 200);
    const auto header = At<DvrRecordingHeader>(data, 0);
    // Compared over a fixed number of characters, so the magic needs no terminating null.
    ASSERT_EQ(std::string(header.magic, DVR_RECORDING_MAGIC_SIZE), DVR_RECORDING_MAGIC);
    EXPECT_EQ(header.width, 352);
    EXPECT_EQ(header.height, 288);
    EXPECT_EQ(header.framesPerSecond, 10);
    EXPECT_EQ(header.channel, 2);
    EXPECT_EQ(header.partNumber, part);
    EXPECT_EQ(header.streamKind, DVR_STREAM_KIND_MJPEG_AUDIO);

    // Frame records back to back to the end, each whole and checked.
    size_t offset = DVR_RECORDING_HEADER_SIZE;
    int pictures = 0, sounds = 0;
    uint32_t lastVideo = 0;
    std::vector<std::pair<uint32_t, size_t>> videoAt;  // stamp, offset
    while (offset < data.size()) {
      const auto frame = At<DvrMediaFrameHeader>(data, offset);
      // These three checks are ASSERTs because the walk relies on them: after a wrong header or
      // length, every later offset would point into the middle of some payload.
      ASSERT_EQ(frame.magic, DVR_MEDIA_FRAME_MAGIC) << "at " << offset;
      ASSERT_EQ(frame.headerSize, DVR_MEDIA_FRAME_HEADER_SIZE);
      // Keeps the payload inside the data, so the loop can only end exactly at the end of the
      // file, with no loose bytes after the last frame.
      ASSERT_LE(offset + DVR_MEDIA_FRAME_HEADER_SIZE + frame.payloadLength, data.size());
      const std::string payload = data.substr(offset + DVR_MEDIA_FRAME_HEADER_SIZE, frame.payloadLength);
      // The checksum covers the payload alone, not the frame header before it.
      EXPECT_EQ(frame.payloadCrc32,
                crc32(0, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size())));
      EXPECT_EQ(frame.channel, 2);
      if (frame.kind == DVR_MEDIA_KIND_VIDEO) {
        EXPECT_EQ(frame.codec, DVR_MEDIA_CODEC_MJPEG);
        EXPECT_TRUE(frame.flags & DVR_MEDIA_FLAG_KEY_FRAME);
        // Decoding is slow beside the other checks, so one picture in ten is tried: 5 of the 50.
        if (pictures % 10 == 0) {
          EXPECT_TRUE(DecodesAs(payload, 352, 288));
        }
        // The first picture has nothing before it. Its stamp is 0, the same as lastVideo's
        // starting value, and would fail a strict comparison.
        if (pictures > 0) {
          EXPECT_GT(frame.stampMs, lastVideo);
        }
        lastVideo = frame.stampMs;
        // The position in this list is the picture's number, counted without the sound frames; the
        // index check below looks pictures up by it.
        videoAt.emplace_back(frame.stampMs, offset);
        ++pictures;
      } else {
        EXPECT_EQ(frame.kind, DVR_MEDIA_KIND_AUDIO);
        EXPECT_EQ(frame.codec, DVR_MEDIA_CODEC_MULAW);
        ++sounds;
      }
      offset += DVR_MEDIA_FRAME_HEADER_SIZE + frame.payloadLength;
    }
    EXPECT_EQ(pictures, 50) << "five seconds at ten pictures a second";
    // At least 24 sound frames a second over the five seconds.
    EXPECT_GE(sounds, 120);
    EXPECT_EQ(header.lastStamp, lastVideo);
    EXPECT_EQ(header.firstStamp, 0u);

    // One index record a second, each at the first picture of its second.
    ASSERT_EQ(index.size(), 5 * sizeof(DvrIndexRecord));
    for (size_t second = 0; second < 5; ++second) {
      const auto record = At<DvrIndexRecord>(index, second * sizeof(DvrIndexRecord));
      // Stamps run in milliseconds from the start of the part and frame numbers count pictures:
      // the record for second 3 has stamp 3000 and picture 30, and must give the offset of
      // videoAt[30].
      EXPECT_EQ(record.stampMs, second * 1000);
      EXPECT_EQ(record.frameNumber, second * 10);
      // Guards the lookup on the next line against a number past the end of the list.
      ASSERT_LT(record.frameNumber, videoAt.size());
      EXPECT_EQ(record.offset, videoAt[record.frameNumber].second);
      EXPECT_EQ(record.time.wMilliseconds, 0);
      // The clock's seconds wrap at 60. With a start at second 58, the record for second 3 shows
      // 1, and (1 + 60 - 58) % 60 is 3.
      EXPECT_EQ((record.time.wSecond + 60 - header.startTime.wSecond) % 60, int(second));
    }
  }
}

TEST_F(RecordingsTest, AFullDiskRefusesTheNextPartAndOnlyThat) {
  int status = 0;
  Fetch(*client, "/stream/recording?name=CH01_0001&group=1", &status);
  ASSERT_EQ(status, 200);
  // Kept to compare with at the end: the same part fetched again must give the same bytes.
  const std::string first = Fetch(*client, "/stream/recording?name=CH01_0001&part=0", &status);
  ASSERT_EQ(status, 200);
  auto admin = sim.AdminClient();
  EXPECT_EQ(PostAdmin(*admin, "/admin/disk-full?on=1"), "{\"ok\":true,\"diskFull\":true}");
  EXPECT_EQ(Fetch(*client, "/stream/recording?name=CH01_0001&part=1", &status), "-1\nDisk full\n");
  EXPECT_EQ(status, 507);
  PostAdmin(*admin, "/admin/disk-full?on=0");
  // The refusal does not last: the same request gives the part once the disk has room.
  EXPECT_GT(Fetch(*client, "/stream/recording?name=CH01_0001&part=1", &status).size(), 1000u);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(Fetch(*client, "/stream/recording?name=CH01_0001&part=0", &status), first);
}

TEST_F(RecordingsTest, OnlyTheDevicesOwnRecordingsAreFetched) {
  // Covers a path that climbs out, a part past the last (parts are 0 and 1), a negative part,
  // neither part nor group, a name with a file ending, and an encoded slash. All must give the
  // same 404, whatever is wrong with them.
  for (const char* target : {"/stream/recording?name=../../etc/passwd&part=0", "/stream/recording?name=CH01_0001&part=2",
                             "/stream/recording?name=CH01_0001&part=-1", "/stream/recording?name=CH01_0001",
                             "/stream/recording?name=CH01_0001.qiv&part=0", "/stream/recording?name=%2Ftmp&group=1"}) {
    int status = 0;
    EXPECT_EQ(Fetch(*client, target, &status), "-1\nUnknown request\n") << target;
    EXPECT_EQ(status, 404) << target;
  }
  auto guest = sim.Client("", "");
  int status = 0;
  // The recording named here exists, so it is the client that is refused and not the target.
  EXPECT_EQ(Fetch(*guest, "/stream/recording?name=CH01_0001&group=1", &status), "401\nUnauthorized\n");
}

}  // namespace
}  // namespace dvrsim::testing
