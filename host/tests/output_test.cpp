// What people and scripts are shown: device addresses read strictly, JSON
// that stays valid whatever a device sends, secrets never shown, tables
// aligned, and the reporter's three styles.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/src/core/device_address.h"
#include "host/src/report/fields.h"
#include "host/src/report/json_text.h"
#include "host/src/report/reporter.h"
#include "host/src/report/text_table.h"

namespace dvrview::testing {
namespace {

// The pairs sit on either side of each limit: port 65535 passes and 65536 does not, a host of 31
// characters passes and one of 32 does not. Port 0, trailing text after the port, an empty host
// and a space in the host are refused as well.
TEST(DeviceAddressTest, OnlyHostColonPortThatFitsTheLoginBlockIsADevice) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    int port;
  } cases[] = {
      {"127.0.0.1:8080", true, "127.0.0.1", 8080}, {"dvr.example:1", true, "dvr.example", 1},
      {"dvr:65535", true, "dvr", 65535},           {"dvr:65536", false, "", 0},
      {"dvr:0", false, "", 0},                     {"dvr:80x", false, "", 0},
      {":80", false, "", 0},                       {"dvr", false, "", 0},
      {"a b:80", false, "", 0},                    {"0123456789012345678901234567890:80", true, "0123456789012345678901234567890", 80},
      {"01234567890123456789012345678901:80", false, "", 0},
  };
  for (const Case& c : cases) {
    const std::optional<DeviceAddress> address = ParseDeviceAddress(c.text);
    EXPECT_EQ(address.has_value(), c.valid) << c.text;
    // Both are checked so that a wrong result is reported above without reading an empty optional.
    if (address && c.valid) {
      EXPECT_EQ(address->host, c.host);
      EXPECT_EQ(address->port, c.port);
    }
  }
}

TEST(JsonTextTest, StringsStayValidJsonWhateverTheBytes) {
  struct Case {
    // A std::string and not a char pointer, because one case holds a NUL: its length of 8 is given
    // so that the text does not end after "nul".
    std::string in;
    const char* out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"quote \" and \\", "\"quote \\\" and \\\\\""},
      {"line\nend\ttab", "\"line\\nend\\ttab\""},
      {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},    // valid UTF-8 passes
      {"bad \xff byte", "\"bad \\ufffd byte\""},
      {"\xc3", "\"\\ufffd\""},               // a sequence cut short
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate is not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
  // Members keep the order they were added in, and a double is written with three decimals.
  EXPECT_EQ(JsonObject().Add("a", 1).Add("b", "x").Add("c", true).Add("d", 1.5).Text(),
            "{\"a\":1,\"b\":\"x\",\"c\":true,\"d\":1.500}");
}

TEST(FieldsTest, SecretsAreOnlySaidToBeSetAndControlsAreEscaped) {
  const char password[32] = "hunter2";
  const char empty[32] = "";
  // The array is full, so reading must stop at its size of 8. The bytes ESC [2J would clear a
  // terminal if they were printed as they are.
  const char title[8] = {'a', '\x1b', '[', '2', 'J', 'b', 'c', 'd'};  // no NUL: the whole field
  Fields fields;
  fields.Secret("password", password).Secret("other", empty).Text("title", title).Number("n", -3).Flag("on", true);
  const std::vector<std::string> lines = fields.Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "  password: (set)");
  EXPECT_EQ(lines[1], "  other: (empty)");
  EXPECT_EQ(lines[2], "  title: a\\x1b[2Jbcd");
  EXPECT_EQ(fields.Json().Text(),
            "{\"password\":\"(set)\",\"other\":\"(empty)\",\"title\":\"a\\u001b[2Jbcd\",\"n\":-3,\"on\":true}");
  for (const std::string& line : lines) EXPECT_EQ(line.find("hunter2"), std::string::npos);
}

TEST(TextTableTest, ColumnsAreAsWideAsTheirWidestCell) {
  // The first column is two wide, for "ID" and "10", with two spaces after it. The line feed
  // inside a cell is escaped, or it would break the row in two.
  const std::vector<std::string> lines = TextTable({"ID", "Event"}, {{"1", "Login"}, {"10", "Lo\ngout"}});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ID  Event");
  EXPECT_EQ(lines[1], "1   Login");
  EXPECT_EQ(lines[2], "10  Lo\\x0agout");
}

// What a reporter wrote, through a memory stream.
class Captured {
 public:
  // open_memstream writes to data_ and size_ through their addresses, so they are declared before
  // file_ and set up first, and a Captured must not be copied.
  Captured() : file_(open_memstream(&data_, &size_)) {}
  ~Captured() {
    // The stream is closed before its buffer is freed, since closing may still write to it. The
    // buffer is the caller's to free.
    if (file_ != nullptr) std::fclose(file_);
    std::free(data_);
  }
  FILE* file() { return file_; }
  std::string text() {
    // data_ and size_ are only up to date after a flush.
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

TEST(ReporterTest, JsonLinesCarryTheirTypeAndTheTerminalRedrawsOneStatusLine) {
  StatusLine status;
  // 65 seconds show as 01:05, and the 3 * 1024 * 1024 bytes below as 3.0 MiB; the JSON has the
  // plain 3145728.
  status.elapsedSeconds = 65;
  status.sessions = {{1, 25.0, 100}, {2, 12.5, 50}};
  status.recordingBytes = 3 * 1024 * 1024;
  EXPECT_EQ(StatusText(status), "01:05  s1 25.0/s (100)  s2 12.5/s (50)  rec 3.0 MiB");

  Captured json;
  {
    // The inner block ends the reporter before its text is compared, so anything it writes on its
    // way out is included.
    Reporter reporter(Reporter::Style::kJson, json.file(), false);
    reporter.Say("login", "login: session 1", JsonObject().Add("session", 1));
    reporter.Status(status);
    HostEvent periodic{EventKind::kPictureInfo, 1, 5, "session 1: picture"};
    reporter.Event(periodic);  // not shown unless verbose
    reporter.Event(HostEvent{EventKind::kLost, 1, 7, "session 1: connection lost"});
  }
  EXPECT_EQ(json.text(),
            "{\"type\":\"login\",\"text\":\"login: session 1\",\"session\":1}\n"
            "{\"type\":\"progress\",\"elapsedSeconds\":65.000,\"sessions\":[{\"session\":1,\"picturesPerSecond\":25.000,"
            "\"pictures\":100},{\"session\":2,\"picturesPerSecond\":12.500,\"pictures\":50}],\"recordingBytes\":3145728}\n"
            "{\"type\":\"message\",\"text\":\"session 1: connection lost\",\"kind\":\"lost\",\"session\":1,\"postedMs\":7}\n");

  Captured terminal;
  {
    Reporter reporter(Reporter::Style::kTerminal, terminal.file(), false);
    reporter.Status(status);
    reporter.Say("line", "a line");
  }
  const std::string line = StatusText(status);
  // The carriage return and ESC [K wipe the status line, the new line takes its place, and the
  // status is drawn again below it. The last line feed leaves the cursor on a fresh line when the
  // reporter is gone.
  EXPECT_EQ(terminal.text(), line + "\r\033[Ka line\n" + line + "\n");
}

}  // namespace
}  // namespace dvrview::testing
