// The device's answer to a broadcast search: UDP on the HTTP port's number
// and address; a "DVR-SEARCH 1" datagram gets a "DVR-HERE 1" datagram back.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace dvrsim {

struct DiscoveryFacts {
  std::string address;
  int port = 0;
  int type = 0;
  std::string name;
};

// The answer datagram.
std::string DiscoveryAnswer(const DiscoveryFacts& facts);

class DiscoveryResponder {
 public:
  explicit DiscoveryResponder(DiscoveryFacts facts);
  ~DiscoveryResponder();
  DiscoveryResponder(const DiscoveryResponder&) = delete;
  DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

  bool Start(std::string& error);

 private:
  void Run();

  const DiscoveryFacts facts_;
  int socket_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace dvrsim
