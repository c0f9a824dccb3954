// A small device for the engine's own tests: an HTTP server on 127.0.0.1 (a
// port of its own) that speaks the device side of the engine's agreement
// (connect facts, picture, sound and event streams, command pages) with
// answers a test sets, keeps every request it got, and misbehaves on demand.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace dvrengine::testing {

struct DeviceRequest {
  std::string target;         // path and query as they came on the wire
  std::string authorization;  // the Authorization header
  int remotePort = 0;         // tells connections apart
};

struct CannedAnswer {
  int status = 200;
  std::string body;
  int delayMs = 0;       // waits before answering
  bool cutShort = false; // announces more bytes than it sends, then closes
};

class TestDevice {
 public:
  TestDevice();
  ~TestDevice();
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // ---- What it answers ----------------------------------------------------------
  void SetCredentials(std::string user, std::string password);
  // The key=value lines of the connect facts (after "0\nOK\n").
  void SetConnectFacts(std::string lines);
  // The answer to a path (without query) of /cgi-bin/; default "0\nOK\n".
  void SetAnswer(const std::string& path, CannedAnswer answer);
  // Picture stream: size, pictures a second, the device time of the first.
  void SetPictures(int width, int height, int perSecond);
  // Channel count reported after a change (the picture stream of a channel
  // beyond it ends).
  void SetChannels(int channels);

  // ---- Misbehaviour --------------------------------------------------------------
  // Ends every stream now.
  void DropStreams();
  // Sends an event notice block on every event stream.
  void RaiseEvent(const std::string& block);

  // ---- What it got ----------------------------------------------------------------
  std::vector<DeviceRequest> Requests() const;
  std::vector<DeviceRequest> RequestsTo(const std::string& pathPrefix) const;
  int OpenStreams() const { return openStreams_.load(); }
  // Waits until pred holds for the request list (real time, up to limit).
  bool WaitForRequest(const std::string& pathPrefix, std::chrono::milliseconds limit);

 private:
  void Record(const std::string& target, const std::string& authorization, int remotePort);
  bool Authorized(const std::string& authorization) const;
  void Serve();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> dropGeneration_{0};
  std::atomic<int> openStreams_{0};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string user_ = "admin", password_ = "secret";
  std::string facts_;
  std::map<std::string, CannedAnswer> answers_;
  int width_ = 352, height_ = 288, perSecond_ = 25;
  int channels_ = 16;
  std::vector<uint8_t> jpeg_;
  std::vector<DeviceRequest> requests_;
  std::vector<std::string> events_;  // every event raised, in order
};

}  // namespace dvrengine::testing
