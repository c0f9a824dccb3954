// CGI requests (slot 24): answers pass byte for byte whatever their HTTP
// status, within the capacity; only an answer that does not arrive whole
// fails; one kept-alive connection per session; Basic authentication; raw
// spaces in the library's URLs are encoded on the wire; time-outs bound every wait.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/tests/support/engine_fixture.h"
#include "engine/tests/support/test_device.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the engine's CGI operation against a test device. SetUp connects session 1, so the tests
// start with a session in place; they set the device's answers by page, send requests, and check
// the return value, the bytes received and, where the wire matters, the requests the device
// recorded.
class CgiRequestTest : public EngineFixture {
 protected:
  void SetUp() override {
    DvrConnectBlock block = ConnectBlockFor(device_.port());
    ASSERT_EQ(Connect(1, block), 1);
  }
  std::string Url(const std::string& page) const { return device_.base() + "/cgi-bin/" + page; }
  TestDevice device_;
};

TEST_F(CgiRequestTest, EveryWholeAnswerPassesByteForByteWhateverItsStatus) {
  struct Case {
    int status;
    std::string body;
  } cases[] = {
      {200, "0\nOK\nNetwork.IPAddress=192.168.0.9\n"},
      {200, "-1\nAccess denied\n"},
      {200, "-1\nUnknown request\n"},
      {404, "not here"},
      {500, std::string("\0\x01\xff\r\n binary", 11)},
      {200, ""},
  };
  for (const Case& c : cases) {
    device_.SetAnswer("user/Page.cgi", {c.status, c.body});
    std::string answer;
    EXPECT_EQ(CgiRequest(1, "admin:secret", Url("user/Page.cgi?action=get"), answer, 1024), 1) << c.status;
    EXPECT_EQ(answer, c.body) << c.status;
  }
  std::string answer;
  // A refused login is a whole answer too: the call returns 1, and the refusal shows in the body.
  EXPECT_EQ(CgiRequest(1, "admin:wrong", Url("user/Page.cgi?action=get"), answer, 1024), 1);
  EXPECT_EQ(answer, "401\nUnauthorized\n");
}

TEST_F(CgiRequestTest, AnAnswerLargerThanTheCapacityFailsWithTheCapacityFilled) {
  device_.SetAnswer("user/Big.cgi", {200, "0\nOK\n" + std::string(5000, 'k')});
  // The buffer is longer than the capacity passed in and filled with a marker, so that a write
  // past byte 1024 would show.
  std::string buffer(8000, '#');
  int length = 1024;
  EXPECT_EQ(ops().cgiRequest(engine(), 1, "admin:secret", Url("user/Big.cgi").c_str(), buffer.data(), &length), 0);
  // length goes in as the capacity and comes back as the bytes written, on this failure too: 1024
  // of the answer's 5005.
  EXPECT_EQ(length, 1024);
  EXPECT_EQ(buffer.substr(0, 5), "0\nOK\n");
  EXPECT_EQ(buffer[1024], '#');  // nothing past the capacity
  // An answer of exactly the capacity fits.
  device_.SetAnswer("user/Exact.cgi", {200, std::string(1024, 'e')});
  std::string answer;
  EXPECT_EQ(CgiRequest(1, "admin:secret", Url("user/Exact.cgi"), answer, 1024), 1);
  EXPECT_EQ(answer.size(), 1024u);
}

TEST_F(CgiRequestTest, AnswersThatDoNotArriveWholeFailWithinTheTimeout) {
  device_.SetAnswer("user/Cut.cgi", {200, "0\nOK\nhalf", 0, true});
  // The answer is held back 500 ms longer than the request time-out, so the call has to give up
  // before it comes.
  device_.SetAnswer("user/Slow.cgi", {200, "0\nOK\n", kTestRequestMs + 500});
  std::string answer;
  EXPECT_EQ(CgiRequest(1, "admin:secret", Url("user/Cut.cgi"), answer, 1024), 0);
  const auto start = Clock::now();
  EXPECT_EQ(CgiRequest(1, "admin:secret", Url("user/Slow.cgi"), answer, 1024), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTestRequestMs + 700));
  // Nothing listens: refused at once, not after a wait.
  EXPECT_EQ(CgiRequest(1, "admin:secret", "http://127.0.0.1:1/cgi-bin/user/X.cgi", answer, 1024), 0);
  // And the session's connection works again afterwards.
  EXPECT_EQ(CgiRequest(1, "admin:secret", Url("user/Any.cgi"), answer, 1024), 1);
  // No answer was set for this page; this is what the device sends by default.
  EXPECT_EQ(answer, "0\nOK\n");
}

TEST_F(CgiRequestTest, OneSessionKeepsOneConnectionWithBasicAuthentication) {
  std::string answer;
  // ASSERT ends the test at the first failed request, as the port count below means little unless
  // all 50 went through.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(CgiRequest(1, "admin:secret", Url("user/Keep.cgi"), answer, 64), 1);
  std::set<int> ports;
  // The client's port stands for its connection: a reconnect would normally come from another port
  // and add a second entry to the set.
  for (const DeviceRequest& r : device_.RequestsTo("/cgi-bin/")) ports.insert(r.remotePort);
  EXPECT_EQ(ports.size(), 1u);  // the connect's own request included
  for (const DeviceRequest& r : device_.RequestsTo("/cgi-bin/user/Keep.cgi")) {
    // Checked on each request, since the credentials have to go along every time and not just when
    // the connection opens.
    EXPECT_EQ(r.authorization, "Basic YWRtaW46c2VjcmV0");
  }
}

TEST_F(CgiRequestTest, RawSpacesInTheLibrarysUrlsAreEncodedOnTheWire) {
  std::string answer;
  // The data ends in a space on purpose: all four spaces must arrive as "%20", the last one not
  // trimmed, while "&" and "=" stay as they are.
  ASSERT_EQ(CgiRequest(1, "admin:secret", Url("user/Serial.cgi?action=write&device=MASTER&data=07 FF 01 00 "), answer, 64), 1);
  auto got = device_.RequestsTo("/cgi-bin/user/Serial.cgi");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].target, "/cgi-bin/user/Serial.cgi?action=write&device=MASTER&data=07%20FF%2001%2000%20");
}

TEST_F(CgiRequestTest, RequestsWithoutASessionAndConcurrentRequestsAreAnswered) {
  device_.SetAnswer("user/Slowish.cgi", {200, "0\nOK\nslow\n", 300});
  std::string first, second, third;
  // EXPECT rather than ASSERT, which would only return from the lambda and not end the test.
  std::thread busy([&] { EXPECT_EQ(CgiRequest(1, "admin:secret", Url("user/Slowish.cgi"), first, 64), 1); });
  // A head start for the first request, so that it holds the session's connection when the second
  // begins.
  std::this_thread::sleep_for(50ms);
  // The session's connection is busy: this one gets its own, without waiting for the first.
  const auto start = Clock::now();
  EXPECT_EQ(CgiRequest(1, "admin:secret", Url("user/Quick.cgi"), second, 64), 1);
  // The first answer takes 300 ms and 50 have passed, so a second request that queued behind it
  // would need about 250 ms or more.
  EXPECT_LT(Clock::now() - start, 250ms);
  // The thread writes first, so it may be read only after the join.
  busy.join();
  EXPECT_EQ(first, "0\nOK\nslow\n");
  EXPECT_EQ(second, "0\nOK\n");
  // This test never connects session 7; the request is answered all the same.
  EXPECT_EQ(CgiRequest(7, "admin:secret", Url("nobody/Machine.cgi?action=get_capability"), third, 64), 1);
  EXPECT_EQ(third, "0\nOK\n");
}

TEST_F(CgiRequestTest, BadArgumentsFailWithoutARequest) {
  std::string buffer(64, '\0');
  int length = 64;
  // Each call spoils a single argument, so a failure points to the check concerned.
  EXPECT_EQ(ops().cgiRequest(engine(), 1, "admin:secret", nullptr, buffer.data(), &length), 0);
  EXPECT_EQ(ops().cgiRequest(engine(), 1, "admin:secret", Url("x").c_str(), nullptr, &length), 0);
  EXPECT_EQ(ops().cgiRequest(engine(), 1, "admin:secret", Url("x").c_str(), buffer.data(), nullptr), 0);
  length = -1;
  EXPECT_EQ(ops().cgiRequest(engine(), 1, "admin:secret", Url("x").c_str(), buffer.data(), &length), 0);
  // A valid capacity again, which leaves the URL's scheme as the sole reason to fail.
  length = 64;
  EXPECT_EQ(ops().cgiRequest(engine(), 1, "admin:secret", "ftp://127.0.0.1/x", buffer.data(), &length), 0);
  // The 64 passed in must not remain, or a caller would take it for the size of an answer.
  EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace dvrengine::testing
