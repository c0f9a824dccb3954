// The HTTP server of `dvrview serve`: the page's files, its JSON API and the
// tiles' picture stream, each request refused unless it carries the access
// token. Requests that need the libraries are handed to the host's thread.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "host/src/serve/access_token.h"
#include "host/src/serve/host_tasks.h"
#include "host/src/serve/tile_stream.h"
#include "host/src/serve/web_player.h"
#include "host/src/serve/web_viewer.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace dvrview {

class WebServer {
 public:
  // Listens on address:port (0: a free port) at once; HostError when it cannot.
  WebServer(WebViewer& viewer, WebPlayer& player, HostTasks& tasks, const AccessToken& token,
            const std::string& address, int port);
  ~WebServer();  // stops listening and waits for the server's threads
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  int port() const { return port_; }
  const EncodingFigures& encoding() const { return encoding_; }

 private:
  void Route();
  void RoutePlayback();
  // The pictures of a board's numbers as one multipart stream.
  void Stream(const PictureBoard& pictures, const httplib::Request& req, httplib::Response& res);

  WebViewer& viewer_;
  WebPlayer& player_;
  HostTasks& tasks_;
  const AccessToken& token_;
  std::string cookieName_;
  EncodingFigures encoding_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread listener_;
};

}  // namespace dvrview
