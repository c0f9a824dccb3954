// The broadcast search (slot 16): one datagram to each target, answers
// collected into the host's array, other senders ignored, no target no search.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/tests/support/engine_fixture.h"

namespace dvrengine::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A device that answers one search on a UDP port of 127.0.0.1.
class Responder {
 public:
  explicit Responder(std::string answer) : answer_(std::move(answer)) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
    port_ = ntohs(at.sin_port);
    timeval wait{3, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    thread_ = std::thread([this] {
      char datagram[256];
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t got = recvfrom(fd_, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (got > 0) {
        heard_.assign(datagram, static_cast<size_t>(got));
        sendto(fd_, answer_.data(), answer_.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
      }
    });
  }
  ~Responder() {
    thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  std::string heard() {
    thread_.join();
    thread_ = std::thread([] {});
    return heard_;
  }

 private:
  std::string answer_, heard_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class DiscoveryTest : public EngineFixture {};

TEST_F(DiscoveryTest, CollectsTheAnswersOfEveryTargetIntoTheHostsArray) {
  Responder first("DVR-HERE 1\nAddress=127.0.0.1\nPort=8080\nDevice.Type=39\nName=Warehouse\n");
  Responder second("DVR-HERE 1\nPort=8081\nDevice.Type=2\nName=Lobby\n");
  ASSERT_EQ(DvrLiveEngineAddDiscoveryTarget(engine(), "127.0.0.1", first.port()), 1);
  ASSERT_EQ(DvrLiveEngineAddDiscoveryTarget(engine(), "127.0.0.1", second.port()), 1);
  DvrDiscoveredDevice found[4]{};
  int count = 4;
  const auto start = Clock::now();
  ASSERT_EQ(ops().broadcastSearch(engine(), 1, found, &count, 0), 1);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTestRequestMs));  // every target answered: no wait
  ASSERT_EQ(count, 2);
  EXPECT_EQ(first.heard(), "DVR-SEARCH 1\n");
  const bool inOrder = found[0].deviceType == 39;
  const DvrDiscoveredDevice& dvr = found[inOrder ? 0 : 1];
  const DvrDiscoveredDevice& camera = found[inOrder ? 1 : 0];
  EXPECT_STREQ(dvr.name, "Warehouse");
  EXPECT_EQ(dvr.port, 8080);
  EXPECT_STREQ(camera.address, "127.0.0.1");  // named none: the sender's
  EXPECT_EQ(camera.deviceType, 2);
}

TEST_F(DiscoveryTest, CountsBeyondTheCapacityAndRefusesWithoutTargets) {
  DvrDiscoveredDevice found[1]{};
  int count = 1;
  EXPECT_EQ(ops().broadcastSearch(engine(), 1, found, &count, 0), 0);  // no target
  EXPECT_EQ(ops().broadcastSearch(engine(), 1, nullptr, nullptr, 0), 0);
  Responder device("DVR-HERE 1\nName=One\n");
  ASSERT_EQ(DvrLiveEngineAddDiscoveryTarget(engine(), "127.0.0.1", device.port()), 1);
  EXPECT_EQ(DvrLiveEngineAddDiscoveryTarget(engine(), "localhost", 1), 0);
  count = 0;
  ASSERT_EQ(ops().broadcastSearch(engine(), 1, nullptr, &count, 0), 1);
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace dvrengine::testing
