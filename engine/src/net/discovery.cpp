// UDP discovery of devices.
#include "engine/src/net/discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace dvrengine {

namespace {

// Finds devices by UDP: one socket sends the search text to each target, then collects the answers
// until a deadline. Each datagram goes through the answer parser, which gets the sender's address
// as a fallback for an answer that names none. Addresses stay in host order here and change to
// network order only for the socket and inet calls.
constexpr std::string_view kSearch = "DVR-SEARCH 1\n";
constexpr std::string_view kAnswer = "DVR-HERE 1";

// Closes the descriptor on each way out of SearchDevices, early returns included.
struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

bool IsBroadcast(uint32_t address) { return address == 0xFFFFFFFFu || (address & 0xFFu) == 0xFFu; }

std::string Dotted(uint32_t address) {
  in_addr in{htonl(address)};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

}  // namespace

std::optional<uint32_t> ParseIpv4(std::string_view text) {
  if (text.empty() || text.size() >= INET_ADDRSTRLEN) return std::nullopt;
  std::string copy(text);
  in_addr in{};
  if (inet_pton(AF_INET, copy.c_str(), &in) != 1) return std::nullopt;
  return ntohl(in.s_addr);
}

std::optional<FoundDevice> ParseDiscoveryAnswer(std::string_view datagram, std::string_view sender) {
  FoundDevice device;
  bool first = true;
  while (!datagram.empty()) {
    size_t end = datagram.find('\n');
    // With no newline left, end is npos and substr takes the whole rest, so the last line needs no
    // newline.
    std::string_view line = datagram.substr(0, end);
    datagram = end == std::string_view::npos ? std::string_view() : datagram.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kAnswer) return std::nullopt;
      first = false;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    unsigned number = 0;
    // Port=70000 parses but is over 65535, so the line is ignored and the port keeps its earlier
    // value.
    const bool isNumber = std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc() &&
                          number <= 65535;
    if (key == "Address") device.address = std::string(value.substr(0, 63));
    if (key == "Name") device.name = std::string(value.substr(0, 63));
    if (key == "Port" && isNumber) device.port = static_cast<uint16_t>(number);
    if (key == "Device.Type" && isNumber) device.deviceType = static_cast<uint16_t>(number);
  }
  // Still true only when the datagram was empty and the loop never ran.
  if (first) return std::nullopt;
  if (device.address.empty()) device.address = std::string(sender);
  return device;
}

std::optional<std::vector<FoundDevice>> SearchDevices(const std::vector<DiscoveryTarget>& targets,
                                                       std::chrono::milliseconds wait) {
  Socket socket;
  // The :: is needed because the local variable hides the function's name.
  socket.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket.fd < 0) return std::nullopt;
  const bool anyBroadcast = std::any_of(targets.begin(), targets.end(), [](auto& t) { return IsBroadcast(t.address); });
  // Without this option the system refuses to send to a broadcast address.
  if (anyBroadcast) {
    int on = 1;
    setsockopt(socket.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  // One datagram sent is enough to go on; a target that cannot be reached does not stop the
  // others.
  bool sent = false;
  for (const DiscoveryTarget& target : targets) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(target.port);
    to.sin_addr.s_addr = htonl(target.address);
    if (sendto(socket.fd, kSearch.data(), kSearch.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
        static_cast<ssize_t>(kSearch.size())) {
      sent = true;
    }
  }
  if (!sent) return std::nullopt;

  std::vector<FoundDevice> found;
  std::vector<DiscoveryTarget> answered;
  const size_t unicastTargets = static_cast<size_t>(
      std::count_if(targets.begin(), targets.end(), [](auto& t) { return !IsBroadcast(t.address); }));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Nobody knows how many devices a broadcast reaches, so that search uses the whole wait; a
  // purely unicast one may end early.
  while ((anyBroadcast || answered.size() < unicastTargets)) {
    // Worked out anew each round, so stray datagrams cannot stretch the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waitFor{socket.fd, POLLIN, 0};
    if (poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) break;
    char datagram[1024];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t bytes =
        recvfrom(socket.fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (bytes <= 0) continue;
    // The port is part of the comparison: an answer from another port of a target's address is not
    // from that target.
    const DiscoveryTarget sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
    const bool fromTarget = std::find(targets.begin(), targets.end(), sender) != targets.end();
    // A unicast search asked particular devices; anyone else answering is not taken.
    if (!fromTarget && !anyBroadcast) continue;
    auto device = ParseDiscoveryAnswer(std::string_view(datagram, static_cast<size_t>(bytes)), Dotted(sender.address));
    if (!device) continue;
    // Comes after parsing, so a malformed datagram does not use up its sender's one place; the
    // first good answer wins.
    if (std::find(answered.begin(), answered.end(), sender) != answered.end()) continue;
    answered.push_back(sender);
    found.push_back(std::move(*device));
  }
  return found;
}

}  // namespace dvrengine
