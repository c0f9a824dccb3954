// The device on the network: an HTTP/1.1 server on its address and port that
// hands every request to HandleRequest, writes the live streams, and applies
// the delays and malformed answers the admin path switched on.
#pragma once

#include <memory>
#include <string>

#include "sim/src/device/device.h"
#include "sim/src/media/media_hub.h"
#include "sim/src/recordings/recording_store.h"

namespace httplib {
class Server;
struct Response;
}

namespace dvrsim {

struct ServerOptions {
  std::string address = "127.0.0.1";
  int port = 0;        // 0: a free port
  int threads = 96;    // connections served at once: live streams hold one each
};

class HttpServer {
 public:
  // store: the device's disk, which recordings are fetched from (none: no recordings).
  HttpServer(Device& device, MediaHub& media, RecordingStore* store, ServerOptions options);
  ~HttpServer();

  // Binds the address and port; false with a reason.
  bool Bind(std::string& error);
  int port() const { return port_; }
  // Serves until Stop(); returns when the server has stopped listening.
  void Serve();
  void Stop();

 private:
  void Install();
  void SendRecordingFile(const RecordingFetch& fetch, httplib::Response& out);

  Device& device_;
  MediaHub& media_;
  RecordingStore* const store_;
  const ServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
};

}  // namespace dvrsim
