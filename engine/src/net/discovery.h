// The broadcast search: one "DVR-SEARCH 1" datagram to each target, the
// devices' "DVR-HERE 1" answers collected until every unicast target has
// answered or the wait is over.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvrengine {

struct DiscoveryTarget {
  uint32_t address = 0;  // IPv4, host order
  uint16_t port = 0;
  bool operator==(const DiscoveryTarget&) const = default;
};

struct FoundDevice {
  std::string address;
  uint16_t port = 0;
  uint16_t deviceType = 0;
  std::string name;
};

// A dotted IPv4 address in host order, or nothing.
std::optional<uint32_t> ParseIpv4(std::string_view text);

// A device's answer datagram; nothing when it is not one. sender fills the
// address when the answer names none.
std::optional<FoundDevice> ParseDiscoveryAnswer(std::string_view datagram, std::string_view sender);

// Sends the search and collects answers. Only answers whose sender is a
// target, or that come to a broadcast target, are taken; each device once.
// Nothing when no datagram could be sent.
std::optional<std::vector<FoundDevice>> SearchDevices(const std::vector<DiscoveryTarget>& targets,
                                                       std::chrono::milliseconds wait);

}  // namespace dvrengine
