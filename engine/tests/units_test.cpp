// The engine's pure pieces: wire encoding of URLs, the device framing, connect
// facts into the connect block, event notices out of a stream, the device
// time in a JPEG comment, frame records and discovery answers.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

#include "engine/src/live/connect_facts.h"
#include "engine/src/live/event_notices.h"
#include "engine/src/media/frame_record.h"
#include "engine/src/media/jpeg_comment.h"
#include "engine/src/net/credentials.h"
#include "engine/src/net/discovery.h"
#include "engine/src/util/device_answer.h"
#include "engine/src/util/wire_url.h"
#include "engine/tests/support/jpeg_pictures.h"

namespace dvrengine::testing {
namespace {

// Feeds hand-written literals to the engine's parsers, encoders and builders and compares the
// results with values worked out beforehand. The tests share no state, so their order does not
// matter; a test that needs a reader, builder or block makes its own. Text reaches the byte
// readers through Bytes, which views the characters without copying them, so the string must
// outlive the use of the span.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A percent sign counts as already encoded when two hex digits follow it. In "50%&q=%4" neither
// sign has two, so both become %25 and the second reads "%254".
TEST(WireEncoding, EncodesWhatAUrlCannotCarryAndKeepsTheRest) {
  struct Case {
    const char* url;
    const char* wire;
  } cases[] = {
      {"http://h:1/cgi-bin/user/Serial.cgi?action=write&data=07 FF 01 ", "http://h:1/cgi-bin/user/Serial.cgi?action=write&data=07%20FF%2001%20"},
      {"/a?time=2026-12-18 13:12:19", "/a?time=2026-12-18%2013:12:19"},
      {"/a?name=A%20B&x=1", "/a?name=A%20B&x=1"},       // already encoded: kept
      {"/a?p=50%&q=%4", "/a?p=50%25&q=%254"},          // a lone percent sign
      {"/a?t=\"<x>\"|{}^`\\#", "/a?t=%22%3Cx%3E%22%7C%7B%7D%5E%60%5C%23"},
      {"/a?t=\x01\x7f\xc3\xa9", "/a?t=%01%7F%C3%A9"},
      {"/a?speed=1;2;3&k=v,w/x:y@z!$'()*+", "/a?speed=1;2;3&k=v,w/x:y@z!$'()*+"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeForWire(c.url), c.wire) << c.url;
}

// The parser skips a leading blank line, takes "ok" in either case, drops the carriage return and
// splits at the first '=', so B keeps "x=y". A line without '=' is passed over, while "C=" is a
// present, empty value.
TEST(DeviceAnswer, ReadsDoneAnswersOnly) {
  auto done = ParseDeviceAnswer("\n0\nok\r\nA=1\nB=x=y\nnot a pair\n\nC=\n");
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Find("A"), "1");
  EXPECT_EQ(done->Find("B"), "x=y");
  EXPECT_EQ(done->Find("C"), "");
  EXPECT_EQ(done->Number("A", -5), 1);
  // "x=y" is no number, so the caller's fallback comes back.
  EXPECT_EQ(done->Number("B", -5), -5);
  // Both status lines are needed: "0" alone or "0" with "NO" is refused, as are pairs with no
  // status before them.
  for (const char* refused : {"-1\nAccess denied\n", "401\nUnauthorized\n", "0\nNO\n", "", "A=1\n", "0\n"}) {
    EXPECT_FALSE(ParseDeviceAnswer(refused)) << refused;
    EXPECT_FALSE(IsDoneAnswer(refused)) << refused;
  }
}

TEST(ConnectFacts, FillTheEngineFieldsOfTheConnectBlock) {
  auto facts = ParseConnectFacts(
      "0\nOK\nDevice.Type=39\nDevice.Value=0,0,0,27\nRecording.Name=Front door\nVideo.Width=704\n"
      "Video.Height=576\nVideo.Rate=25\nVideo.Channels=16\nChannel.Select=1\nCamera.Kind=11\n"
      "Camera.PtzAddress=7\nChannel.1.Kind=18\nChannel.1.PtzAddress=1\nChannel.16.Kind=28\n"
      "Channel.16.PtzAddress=255\nExtraOption.Enabled=1\nAudio=1\n");
  ASSERT_TRUE(facts);
  DvrConnectBlock block{};
  // Set before the fill, to show that FillConnectBlock leaves the fields it does not own as they
  // were.
  std::strcpy(block.userName, "admin");
  block.extraOptionSelected = 1;
  FillConnectBlock(*facts, block);
  EXPECT_EQ(block.deviceType, 39);
  EXPECT_STREQ(block.deviceValueText, "0,0,0,27");
  EXPECT_STREQ(block.recordingName, "Front door");
  EXPECT_EQ(block.videoWidth, 704);
  EXPECT_EQ(block.videoHeight, 576);
  EXPECT_EQ(block.channelCount, 16);
  EXPECT_EQ(block.channelSelect, 1);
  EXPECT_EQ(block.ownCameraKind, 11);
  EXPECT_EQ(block.ownPtzAddress, 7);
  // The table is indexed by the channel number itself, counted from 1, so channel 16 needs a
  // seventeenth entry.
  EXPECT_EQ(block.channels[1].cameraKind, 18);
  EXPECT_EQ(block.channels[1].ptzAddress, 1);
  EXPECT_EQ(block.channels[16].cameraKind, 28);
  EXPECT_EQ(block.channels[16].ptzAddress, 255);
  EXPECT_EQ(block.extraOptionEnabled, 1);
  EXPECT_EQ(block.extraOptionSelected, 1);  // the library's, untouched
  EXPECT_STREQ(block.userName, "admin");
  EXPECT_TRUE(facts->audio);
}

TEST(ConnectFacts, LongTextsAreCutToTheirFieldsAndMissingTypeIsNoAnswer) {
  auto facts = ParseConnectFacts("0\nOK\nDevice.Type=1\nRecording.Name=" + std::string(100, 'n') +
                                 "\nDevice.Value=" + std::string(40, 'f') + "\n");
  ASSERT_TRUE(facts);
  DvrConnectBlock block{};
  // Starts at 1 because a fill that wrongly cleared an unreported option would go unnoticed if it
  // started at 0.
  block.extraOptionEnabled = 1;
  FillConnectBlock(*facts, block);
  // The 100 letters are cut to 35 and a terminator must follow, since building the string reads up
  // to the first zero.
  EXPECT_EQ(std::string(block.recordingName), std::string(35, 'n'));
  EXPECT_EQ(std::string(block.deviceValueText), std::string(15, 'f'));
  EXPECT_EQ(block.extraOptionEnabled, 1);  // not reported: left as sent
  EXPECT_EQ(block.channelCount, 1);        // a device that names no count has one channel
  // Without Device.Type the facts are refused as a whole, although the status lines are good.
  EXPECT_FALSE(ParseConnectFacts("0\nOK\nVideo.Width=1\n"));
}

// The reader carries an unfinished notice from one Feed to the next. Blank lines with no text
// before them yield nothing, and the returned notice keeps its line feeds but not the empty line
// that ended it.
TEST(EventNotices, BlocksEndAtAnEmptyLineAndKeepAliveLinesAreNotEvents) {
  EventNoticeReader reader;
  std::vector<std::string> got;
  const std::string stream =
      "\n\nEvent=motion\nTime=2026/12/18 13:12:19\nChannel=0x0001\n\n\nEvent=alarm\nChan";
  for (char c : stream) {  // one byte at a time: no reliance on how the bytes come
    for (auto& n : reader.Feed(Bytes(std::string_view(&c, 1)))) got.push_back(n);
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "Event=motion\nTime=2026/12/18 13:12:19\nChannel=0x0001\n");
  // Completes the line cut at "Chan", so the joined notice must read "Channel=0x0002".
  got = reader.Feed(Bytes("nel=0x0002\n\n"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "Event=alarm\nChannel=0x0002\n");
}

// Event=motion is lost too: no empty line parts it from the oversized line, so it belongs to the
// same notice. Reading starts afresh after that empty line.
TEST(EventNotices, AnOversizedNoticeIsDroppedAndTheNextOneReadsWhole) {
  EventNoticeReader reader;
  auto got = reader.Feed(Bytes(std::string(EventNoticeReader::kMaxNotice * 2, 'x') + "\nEvent=motion\n\nEvent=alarm\n\n"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "Event=alarm\n");
}

TEST(JpegComment, FindsTheDeviceTimeBeforeThePictureData) {
  const std::vector<uint8_t> plain = EncodePlainJpeg(32, 16, 100, 128, 128);
  EXPECT_FALSE(JpegDeviceTime(plain));
  const std::vector<uint8_t> stamped = WithDeviceTime(plain, "2026-12-18 13:12:19.250");
  auto time = JpegDeviceTime(stamped);
  ASSERT_TRUE(time);
  EXPECT_EQ(time->wYear, 2026);
  EXPECT_EQ(time->wMonth, 12);
  EXPECT_EQ(time->wDay, 18);
  // The comment text names no weekday, so it has to be worked out from the date; SYSTEMTIME counts
  // from Sunday as 0.
  EXPECT_EQ(time->wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(time->wHour, 13);
  EXPECT_EQ(time->wMinute, 12);
  EXPECT_EQ(time->wSecond, 19);
  EXPECT_EQ(time->wMilliseconds, 250);
  // Cut anywhere, the walk never reads past the bytes it has.
  const size_t commentEnd = 2 + 4 + std::string("devtime=2026-12-18 13:12:19.250").size();
  for (size_t cut = 0; cut < commentEnd; ++cut) {
    std::vector<uint8_t> head(stamped.begin(), stamped.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(JpegDeviceTime(head)) << cut;
  }
  // Month 13 has the right shape but is no date, so the result is empty.
  EXPECT_FALSE(JpegDeviceTime(WithDeviceTime(plain, "2026-13-18 13:12:19.250")));
}

TEST(FrameRecord, HeaderAndPayloadAreContiguousWithTheZlibChecksum) {
  FrameRecordBuilder builder;
  // The lengths are given because the bytes begin with zeroes, which would end a plain C string at
  // once.
  const std::string prefix("\x00\x00\x00\x01\x67", 5), payload("\x00\x00\x00\x01\x65 picture", 13);
  FrameFacts facts{DVR_MEDIA_KIND_VIDEO, DVR_MEDIA_CODEC_H264, true, 1234, 3};
  auto record = builder.Build(facts, Bytes(prefix), Bytes(payload));
  ASSERT_EQ(record.size(), DVR_MEDIA_FRAME_HEADER_SIZE + prefix.size() + payload.size());
  DvrMediaFrameHeader header{};
  // Copied out rather than cast, so the record's bytes need no particular alignment.
  std::memcpy(&header, record.data(), sizeof header);
  EXPECT_EQ(header.magic, DVR_MEDIA_FRAME_MAGIC);
  EXPECT_EQ(header.kind, DVR_MEDIA_KIND_VIDEO);
  EXPECT_EQ(header.codec, DVR_MEDIA_CODEC_H264);
  EXPECT_EQ(header.flags, DVR_MEDIA_FLAG_KEY_FRAME);
  EXPECT_EQ(header.headerSize, DVR_MEDIA_FRAME_HEADER_SIZE);
  EXPECT_EQ(header.stampMs, 1234u);
  EXPECT_EQ(header.channel, 3);
  EXPECT_EQ(header.payloadLength, prefix.size() + payload.size());
  const std::string whole = prefix + payload;
  // The checksum covers prefix and payload as one run of 5 + 13 = 18 bytes, without the header.
  EXPECT_EQ(header.payloadCrc32, crc32(0L, reinterpret_cast<const Bytef*>(whole.data()), whole.size()));
  EXPECT_EQ(std::memcmp(record.data() + DVR_MEDIA_FRAME_HEADER_SIZE, whole.data(), whole.size()), 0);
  // With neither prefix nor payload there is no record at all, not a bare header.
  EXPECT_TRUE(builder.Build(facts, {}, {}).empty());
}

TEST(Discovery, ReadsAnswersAndRefusesOtherDatagrams) {
  auto device = ParseDiscoveryAnswer("DVR-HERE 1\nAddress=127.0.0.1\nPort=8080\nDevice.Type=39\nName=dvrsim\n", "10.9.9.9");
  ASSERT_TRUE(device);
  EXPECT_EQ(device->address, "127.0.0.1");
  EXPECT_EQ(device->port, 8080);
  EXPECT_EQ(device->deviceType, 39);
  EXPECT_EQ(device->name, "dvrsim");
  auto unnamed = ParseDiscoveryAnswer("DVR-HERE 1\nPort=99999\n", "127.0.0.2");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->address, "127.0.0.2");
  // 99999 does not fit a 16-bit port, yet the rest of the answer still counts.
  EXPECT_EQ(unnamed->port, 0);  // out of range: not taken
  EXPECT_FALSE(ParseDiscoveryAnswer("DVR-SEARCH 1\n", "127.0.0.1"));
  EXPECT_FALSE(ParseDiscoveryAnswer("", "127.0.0.1"));
  // The first octet is the highest byte: 127 gives 0x7F.
  EXPECT_EQ(ParseIpv4("127.0.0.1"), 0x7F000001u);
  EXPECT_FALSE(ParseIpv4("localhost"));
}

// Later colons stay in the password, and text without a colon has an empty one. An empty password
// still sends the colon: "a:" encodes to "YTo=".
TEST(Credentials, SplitAtTheFirstColonIntoBasicAuthorization) {
  Credentials c = SplitCredentials("admin:pa:ss");
  EXPECT_EQ(c.user, "admin");
  EXPECT_EQ(c.password, "pa:ss");
  EXPECT_EQ(BasicAuthorization({"Aladdin", "open sesame"}), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(BasicAuthorization({"a", ""}), "Basic YTo=");
  EXPECT_EQ(SplitCredentials("nobody").password, "");
}

}  // namespace
}  // namespace dvrengine::testing
