// Routing the page's requests.
#include "host/src/serve/web_server.h"

#include <httplib.h>

#include <charconv>

#include "host/src/core/host_error.h"
#include "host/src/report/json_text.h"
#include "host/src/serve/web_assets.h"

namespace dvrview {

namespace {

using namespace std::chrono_literals;

// How long a request waits for the host's thread: a login may wait for the
// engine's connect and the device's queries; everything else is quick.
constexpr std::chrono::milliseconds kLoginLimit = 20s;
// Bounds the wait of the routes whose work should be brief. Listing a device's recordings and
// starting a download are given kLoginLimit instead, like adding a device.
constexpr std::chrono::milliseconds kActionLimit = 10s;
// One stream per tile at most, plus the page's requests and its keep-alive
// connections: every one holds a server thread while it is open.
constexpr size_t kServerThreads = 32;

// Sends one JSON reply. The no-store header keeps a browser from showing a cached state of tiles,
// slots or downloads that have since changed.
void Answer(httplib::Response& res, int status, const std::string& json) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(json, "application/json");
}

// Wraps the words as {"error": why}, so the page reads a refused parameter, a HostError and an
// unexpected failure in the same way.
void Refuse(httplib::Response& res, int status, const std::string& why) {
  Answer(res, status, JsonObject().Add("error", why).Text());
}

// A request parameter as a number in [low, high]; HostError otherwise.
int NumberParam(const httplib::Request& req, const char* name, int low, int high, std::optional<int> fallback = {}) {
  // The fallback stands in for a missing parameter only. One that is present but empty or
  // malformed is refused even when there is a fallback, so "speed=" does not quietly become 32.
  if (!req.has_param(name)) {
    if (fallback) return *fallback;
    throw HostError(std::string("'") + name + "' is missing");
  }
  const std::string text = req.get_param_value(name);
  int number = 0;
  // from_chars takes no leading blank or plus sign and stops at the first character it cannot use.
  // "12a" leaves end before the text's end and is refused, a number too large for int sets error,
  // and "-1" parses but then fails the range test wherever low is 0 or more.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < low || number > high) {
    throw HostError(std::string("'") + name + "' must be a number from " + std::to_string(low) + " to " +
                    std::to_string(high));
  }
  return number;
}

// Only absence is refused here; an empty value passes and is left to the caller. The HostError
// thrown reaches the page as a 422 through the exception handler set in Route.
std::string TextParam(const httplib::Request& req, const char* name) {
  if (!req.has_param(name)) throw HostError(std::string("'") + name + "' is missing");
  return req.get_param_value(name);
}

// The number a route's pattern matched, at most 16 or 17 digits short of overflow.
int TileOf(const httplib::Request& req) {
  // Group 1 is the (\d+) of the route's pattern, so the text is at least one digit and nothing
  // else. What can still fail is the size: with a 32-bit int, 2147483647 is accepted and
  // 2147483648 refused. Whether such a tile or slot exists is decided later, on the host's thread.
  const std::string text = req.matches[1].str();
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) throw HostError("no such number " + text);
  return number;
}

// Matches the whole path exactly, leading slash included; null when no asset has it.
const WebAsset* FindAsset(std::string_view path) {
  for (const WebAsset& asset : WebAssets()) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

}  // namespace

void WebServer::Stream(const PictureBoard& pictures, const httplib::Request& req, httplib::Response& res) {
  // A missing 'tiles' is parsed as empty text, so ParseTileSizes alone decides what is acceptable.
  // The refusal has to come now, while a status can still be sent.
  std::optional<std::map<int, TileSize>> tiles = ParseTileSizes(req.get_param_value("tiles"));
  if (!tiles) return Refuse(res, 400, "'tiles' must be like 1:320x240,2:320x240 (1..17)");
  // The content provider runs after this method has returned, so the stream is shared with the
  // lambda, which keeps it alive until the library drops the provider. It holds on to the board
  // and encoding_, so both must outlive the connection.
  auto stream = std::make_shared<TileStream>(pictures, std::move(*tiles), encoding_);
  res.set_header("Cache-Control", "no-store");
  // No length is known in advance, hence the chunked reply. The boundary announced here must be
  // the one the stream writes between its parts.
  res.set_chunked_content_provider(std::string("multipart/x-mixed-replace; boundary=") + kTileBoundary,
                                   [stream](size_t, httplib::DataSink& sink) {
                                     // The library calls this again and again, each call sending
                                     // what Next produces, for as long as it returns true. A false
                                     // return ends the reply and gives the server thread back.
                                     try {
                                       return stream->Next(
                                           [&](std::string_view part) { return sink.write(part.data(), part.size()); });
                                     } catch (const HostError&) {
                                       // The status and headers have already gone out, so a
                                       // failure can no longer be told as JSON; ending the stream
                                       // is the only answer left.
                                       return false;
                                     }
                                   });
}

WebServer::WebServer(WebViewer& viewer, WebPlayer& player, HostTasks& tasks, const AccessToken& token,
                     const std::string& address, int port)
    : viewer_(viewer), player_(player), tasks_(tasks), token_(token), server_(std::make_unique<httplib::Server>()) {
  // The library owns the queue it is handed and deletes it when it stops.
  server_->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // One connection may carry up to 1000 requests before it is closed, which spares a page that
  // asks often from reconnecting.
  server_->set_keep_alive_max_count(1000);
  // An idle connection holds a thread, and a stop waits for it: kept short.
  server_->set_keep_alive_timeout(2);
  // Both sets of routes, and the token check with them, are in place before the listener starts,
  // so no request can arrive ahead of them.
  Route();
  RoutePlayback();
  // Both ways of binding end in one value: bind_to_any_port gives the port it chose or a negative
  // number, and a fixed port that cannot be bound becomes -1. The test below then covers both.
  port_ = port == 0 ? server_->bind_to_any_port(address) : (server_->bind_to_port(address, port) ? port : -1);
  if (port_ <= 0) throw HostError("cannot listen on " + address + ":" + std::to_string(port));
  // The port in the cookie's name keeps two servers on one machine apart.
  cookieName_ = std::string(kAccessCookie) + "_" + std::to_string(port_);
  // listen_after_bind blocks until stop is called, so it has a thread of its own. It starts last
  // because requests read cookieName_, which depends on the port bound above.
  listener_ = std::thread([this] { server_->listen_after_bind(); });
}

// The listener is told to stop and then joined before any member is destroyed, as its thread uses
// server_ and the handlers use this object. Destroying a std::thread that is still joinable would
// end the program.
WebServer::~WebServer() {
  server_->stop();
  if (listener_.joinable()) listener_.join();
}

void WebServer::Route() {
  httplib::Server& server = *server_;
  // Every request, the page's files included, carries the token: in the
  // header, in the cookie set when the page was first opened, or (to open
  // the page) as ?token=, which is then moved into the cookie.
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Any one of the three is enough. They are kept apart because the redirect below depends on
    // which of them matched.
    const bool byHeader = token_.Matches(req.get_header_value(kAccessHeader));
    const bool byCookie = token_.Matches(CookieValue(req.get_header_value("Cookie"), cookieName_));
    const bool byQuery = req.has_param("token") && token_.Matches(req.get_param_value("token"));
    if (!byHeader && !byCookie && !byQuery) {
      res.status = 403;
      res.set_content("refused: this page needs the access token that dvrview serve printed with its address\n",
                      "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Only a GET that relies on the query alone is redirected: /playback?token=T sets the cookie
    // and goes to /playback, where the cookie then matches. req.path has no query, so other
    // parameters are dropped too. A POST with ?token= goes straight on to its route, since a 303
    // would turn it into a GET.
    if (byQuery && !byHeader && !byCookie && req.method == "GET") {
      res.set_header("Set-Cookie", cookieName_ + "=" + token_.text() + "; Path=/; HttpOnly; SameSite=Strict");
      res.set_redirect(req.path, 303);  // the token leaves the address bar
      return httplib::Server::HandlerResponse::Handled;
    }
    // Unhandled lets the library go on to match the request against the routes.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Routes may simply throw: a HostError becomes a 422 with its own words, and any other standard
  // exception a 500. This runs on the server's thread that handled the request.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const HostError& refusal) {
      Refuse(res, 422, refusal.what());
    } catch (const std::exception& failure) {
      Refuse(res, 500, std::string("unexpected failure: ") + failure.what());
    }
  });

  // Makes a handler that keeps only the pointer to the name and looks the file up at each request.
  // The asset is used without a null test, so every name given here must be in WebAssets().
  auto page = [](const char* file) {
    return [file](const httplib::Request&, httplib::Response& res) {
      const WebAsset* asset = FindAsset(file);
      res.set_header("Cache-Control", "no-store");
      res.set_content(reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size(), std::string(asset->type).c_str());
    };
  };
  server.Get("/", page("/index.html"));
  server.Get("/playback", page("/playback.html"));
  // The handler keeps path.data() itself, so the path's characters must end in a NUL and live as
  // long as the server.
  for (const WebAsset& asset : WebAssets()) server.Get(std::string(asset.path), page(asset.path.data()));

  // Answered on the server's own thread without tasks_, so polling the tiles never waits for a
  // slow login on the host's thread.
  server.Get("/api/tiles", [this](const httplib::Request&, httplib::Response& res) { Answer(res, 200, viewer_.tiles().Json()); });
  server.Get("/api/encoding", [this](const httplib::Request&, httplib::Response& res) {
    Answer(res, 200,
           JsonObject()
               .Add("pictures", encoding_.pictures.load())
               .Add("cpuNanoseconds", encoding_.cpuNanoseconds.load())
               .Text());
  });
  // The stream also stays off the host's thread, as it lasts as long as the page watches it.
  server.Get("/api/stream", [this](const httplib::Request& req, httplib::Response& res) {
    Stream(viewer_.pictures(), req, res);
  });
  server.Post("/api/devices", [this](const httplib::Request& req, httplib::Response& res) {
    ServedDevice device;
    const std::optional<DeviceAddress> address = ParseDeviceAddress(TextParam(req, "address"));
    if (!address) return Refuse(res, 400, "the address must be ADDRESS:PORT");
    device.login.device = *address;
    device.login.user = req.has_param("user") ? req.get_param_value("user") : "admin";
    device.login.password = req.get_param_value("password");
    device.channels = ParseChannels(req.has_param("channels") ? req.get_param_value("channels") : "1");
    // AddDevice logs the channels in one after another within this single call, so the limit
    // covers all of them together. The task gets its own copy of device.
    Answer(res, 200, tasks_.Call([this, device] { return viewer_.AddDevice(device); }, kLoginLimit));
  });
  server.Post(R"(/api/tiles/(\d+)/ptz)", [this](const httplib::Request& req, httplib::Response& res) {
    // Parameters are checked before the task is handed over, so a malformed request costs the
    // host's thread nothing.
    const int tile = TileOf(req), speed = NumberParam(req, "speed", 0, 255, 32);
    const std::string move = TextParam(req, "move");
    Answer(res, 200, tasks_.Call([this, tile, move, speed] { return viewer_.Ptz(tile, move, speed); }, kActionLimit));
  });
  server.Post(R"(/api/tiles/(\d+)/preset)", [this](const httplib::Request& req, httplib::Response& res) {
    // There is no fallback: a missing preset is refused rather than guessed, as "save" would
    // overwrite one.
    const int tile = TileOf(req), preset = NumberParam(req, "preset", 1, 16);
    const std::string action = TextParam(req, "action");
    Answer(res, 200, tasks_.Call([this, tile, action, preset] { return viewer_.Preset(tile, action, preset); }, kActionLimit));
  });
  server.Get(R"(/api/tiles/(\d+)/settings)", [this](const httplib::Request& req, httplib::Response& res) {
    const int tile = TileOf(req);
    Answer(res, 200, tasks_.Call([this, tile] { return viewer_.Settings(tile); }, kActionLimit));
  });
  server.Post(R"(/api/tiles/(\d+)/settings)", [this](const httplib::Request& req, httplib::Response& res) {
    const int tile = TileOf(req);
    const std::string key = TextParam(req, "key"), value = TextParam(req, "value");
    Answer(res, 200, tasks_.Call([this, tile, key, value] { return viewer_.ChangeSetting(tile, key, value); }, kActionLimit));
  });
  server.Post(R"(/api/tiles/(\d+)/record)", [this](const httplib::Request& req, httplib::Response& res) {
    const int tile = TileOf(req);
    const std::string action = TextParam(req, "action");
    // Checked here because the next line reduces the word to a bool, where anything but "start"
    // would count as stop.
    if (action != "start" && action != "stop") return Refuse(res, 400, "'action' is start or stop");
    Answer(res, 200, tasks_.Call([this, tile, action] { return viewer_.Record(tile, action == "start"); }, kActionLimit));
  });
  server.Get("/api/log", [this](const httplib::Request&, httplib::Response& res) { Answer(res, 200, viewer_.LogTableNames()); });
  server.Get(R"(/api/log/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string table = req.matches[1].str();
    // The highest offset, 1073741824, plus the highest count, 500, still fits a 32-bit int.
    const int offset = NumberParam(req, "offset", 0, 1 << 30, 0), count = NumberParam(req, "count", 1, 500, 50);
    Answer(res, 200, tasks_.Call([this, table, offset, count] { return viewer_.LogPage(table, offset, count); }, kActionLimit));
  });
}

void WebServer::RoutePlayback() {
  httplib::Server& server = *server_;
  server.Get("/api/recordings", [this](const httplib::Request&, httplib::Response& res) {
    Answer(res, 200, tasks_.Call([this] { return player_.Recordings(); }, kActionLimit));
  });
  server.Post("/api/play", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string id = TextParam(req, "id");
    Answer(res, 200, tasks_.Call([this, id] { return player_.Open(id); }, kActionLimit));
  });
  server.Get(R"(/api/play/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    const int slot = TileOf(req);
    Answer(res, 200, tasks_.Call([this, slot] { return player_.Status(slot); }, kActionLimit));
  });
  server.Post(R"(/api/play/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    const int slot = TileOf(req);
    const std::string command = TextParam(req, "command");
    Answer(res, 200, tasks_.Call([this, slot, command] { return player_.Command(slot, command); }, kActionLimit));
  });
  server.Get(R"(/api/play/(\d+)/index)", [this](const httplib::Request& req, httplib::Response& res) {
    const int slot = TileOf(req);
    Answer(res, 200, tasks_.Call([this, slot] { return player_.Index(slot); }, kActionLimit));
  });
  server.Post(R"(/api/play/(\d+)/close)", [this](const httplib::Request& req, httplib::Response& res) {
    const int slot = TileOf(req);
    Answer(res, 200, tasks_.Call([this, slot] { return player_.Close(slot); }, kActionLimit));
  });
  // Same streaming as /api/stream, but the numbers in 'tiles' are looked up on the playback board.
  server.Get("/api/play-stream", [this](const httplib::Request& req, httplib::Response& res) {
    Stream(player_.pictures(), req, res);
  });
  server.Get("/api/devices", [this](const httplib::Request&, httplib::Response& res) {
    Answer(res, 200, tasks_.Call([this] { return viewer_.Devices(); }, kActionLimit));
  });
  server.Get("/api/device-recordings", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string device = TextParam(req, "device");
    // The login is looked up inside the task because the viewer's device list belongs to the
    // host's thread. The page sends just the address; the password comes from that list.
    Answer(res, 200, tasks_.Call([this, device] { return player_.DeviceRecordings(viewer_.Device(device)); }, kLoginLimit));
  });
  server.Get("/api/downloads", [this](const httplib::Request&, httplib::Response& res) {
    Answer(res, 200, tasks_.Call([this] { return player_.DownloadStatus(); }, kActionLimit));
  });
  server.Post("/api/downloads", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string device = TextParam(req, "device"), name = TextParam(req, "name");
    Answer(res, 200, tasks_.Call([this, device, name] { return player_.StartDownload(viewer_.Device(device), name); }, kLoginLimit));
  });
}

}  // namespace dvrview
