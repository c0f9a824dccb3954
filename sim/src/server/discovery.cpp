/*
 * Runs one background thread that waits on a UDP socket and sends a ready-made text back to the
 * sender of an exact search line. Start binds the socket and then launches Run; the destructor
 * ends the loop through stop_. The socket number is shared without a lock, which works because it
 * is set before the thread starts and closed after it is joined.
 */
#include "sim/src/server/discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dvrsim {

namespace {
constexpr std::string_view kSearch = "DVR-SEARCH 1\n";
}  // namespace

std::string DiscoveryAnswer(const DiscoveryFacts& facts) {
  return "DVR-HERE 1\nAddress=" + facts.address + "\nPort=" + std::to_string(facts.port) +
         "\nDevice.Type=" + std::to_string(facts.type) + "\nName=" + facts.name + "\n";
}

DiscoveryResponder::DiscoveryResponder(DiscoveryFacts facts) : facts_(std::move(facts)) {}

DiscoveryResponder::~DiscoveryResponder() {
  // The thread must be out of its loop before the socket closes, or it could poll a closed or
  // reused descriptor. The join waits for the current poll, which lasts at most 200 ms.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) ::close(socket_);
}

bool DiscoveryResponder::Start(std::string& error) {
  // After a failed start the descriptor stays in socket_ and the destructor closes it.
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(facts_.port));
  if (socket_ < 0 || ::inet_pton(AF_INET, facts_.address.c_str(), &address.sin_addr) != 1 ||
      ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = "cannot answer searches on " + facts_.address + ":" + std::to_string(facts_.port) + ": " +
            std::strerror(errno);
    return false;
  }
  thread_ = std::thread(&DiscoveryResponder::Run, this);
  return true;
}

void DiscoveryResponder::Run() {
  const std::string answer = DiscoveryAnswer(facts_);
  char datagram[512];
  while (!stop_) {
    pollfd waiting{socket_, POLLIN, 0};
    // The timeout lets the loop look at stop_ even when no datagram comes.
    if (::poll(&waiting, 1, 200) <= 0) continue;
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    ssize_t n = ::recvfrom(socket_, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    // The match includes the line feed, 13 bytes in all, so a datagram cut to the buffer's 512
    // bytes cannot match.
    if (n <= 0 || std::string_view(datagram, static_cast<size_t>(n)) != kSearch) continue;
    ::sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&sender), length);
  }
}

}  // namespace dvrsim
