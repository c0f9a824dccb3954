/*
 * Puts one handler behind GET, POST, PUT and DELETE on all paths and turns the Answer of
 * HandleRequest into an HTTP response. The handler applies the delay first, then takes one of
 * three ways: a live stream, a recording file, or a plain body that may be spoiled on purpose.
 * Streams and files are written by callbacks that run after the handler has returned, so what they
 * need is held by shared pointers or copied. Bind comes first, then Serve, which blocks its caller
 * until Stop is called from another thread.
 */
#include "sim/src/server/http_server.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "sim/src/protocol/handle_request.h"
#include "sim/src/server/malformed_answer.h"
#include "sim/src/server/stream_writers.h"

namespace dvrsim {

namespace {

constexpr std::chrono::milliseconds kDripInterval{100};

Request RequestOf(const httplib::Request& in) {
  Request request;
  request.method = in.method;
  request.target = in.target;
  request.body = in.body;
  request.authorization = in.get_header_value("Authorization");
  request.remoteAddress = in.remote_addr;
  request.remotePort = in.remote_port;
  return request;
}

StreamSink SinkOf(httplib::DataSink& sink) {
  // The sink is held by reference, so the returned function may be used only during the provider
  // call that received it.
  return [&sink](std::string_view bytes) { return sink.write(bytes.data(), bytes.size()); };
}

}  // namespace

HttpServer::HttpServer(Device& device, MediaHub& media, RecordingStore* store, ServerOptions options)
    : device_(device), media_(media), store_(store), options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  Install();
}

// Defined here because the header only declares httplib::Server, and unique_ptr needs the complete
// type to delete it.
HttpServer::~HttpServer() = default;

void HttpServer::Install() {
  // A copy for the queue factory. A live stream occupies its pool thread until it ends, so this
  // number also limits how many streams and kept connections are served together.
  const int threads = options_.threads;
  // The server owns the queue it is given (its interface takes a plain pointer).
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  server_->set_tcp_nodelay(true);
  // Clients keep one connection for their CGI requests: neither a count nor a
  // short pause ends it.
  server_->set_keep_alive_max_count(1000000);
  server_->set_keep_alive_timeout(30);

  auto handler = [this](const httplib::Request& in, httplib::Response& out) {
    const Request request = RequestOf(in);
    // The request takes effect before the delay and the malformed body are applied: a client that
    // gets a late or broken answer may still have changed the device.
    Answer answer = HandleRequest(device_, request);
    const bool admin = request.target.starts_with("/admin");
    MalformMode malform = MalformMode::kNone;
    int delayMs = 0;
    // Admin requests skip the faults, so a test can still switch them off while they are active.
    // The device lock ends with this block; sleeping under it would hold up other requests as
    // well.
    if (!admin) {
      auto state = device_.Lock();
      delayMs = state->faults.delayMs;
      if (answer.deviceAnswer) malform = state->faults.TakeMalform();
    }
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

    out.status = answer.httpStatus;
    for (const auto& [name, value] : answer.headers) out.set_header(name, value);
    if (answer.stream != StreamKind::kNone) {
      const StreamKind kind = answer.stream;
      const int channel = answer.channel;
      // The ticket is shared with the provider below, which outlives this handler, so the stream
      // stays registered for as long as the provider exists.
      auto ticket = std::make_shared<StreamTicket>(device_.streams(),
                                                   OpenStream{kind, channel, answer.user, request.remoteAddress});
      const char* type = kind == StreamKind::kVideo   ? kVideoContentType.data()
                         : kind == StreamKind::kAudio ? "audio/basic"
                                                      : "text/plain";
      out.set_header("Cache-Control", "no-cache");
      // No length is given, since a live stream has none. The first call runs the whole stream and
      // returns only when its writer has finished.
      out.set_content_provider(type, [this, ticket, kind, channel](size_t, httplib::DataSink& sink) {
        const StreamSink write = SinkOf(sink);
        if (kind == StreamKind::kVideo) WriteVideo(*ticket, media_, channel, write);
        if (kind == StreamKind::kAudio) WriteAudio(*ticket, channel, write);
        if (kind == StreamKind::kEvents) WriteEvents(*ticket, device_.events(), write);
        return false;  // the stream is over: the connection closes
      });
      return;
    }
    if (answer.fetch) {
      SendRecordingFile(*answer.fetch, out);
      return;
    }
    switch (malform) {
      case MalformMode::kNone: break;
      case MalformMode::kNoStatus: answer.body = WithoutStatus(answer.body); break;
      case MalformMode::kHuge: answer.body = HugeBody(answer.body); break;
      case MalformMode::kClose:
      case MalformMode::kDrip: {
        // The provider runs after the handler's answer is gone, so it needs a body of its own.
        auto body = std::make_shared<std::string>(answer.body);
        const bool drip = malform == MalformMode::kDrip;
        // The full length is announced in both modes. With kClose and a 100-byte body the client
        // is promised 100 bytes, gets 50 and then loses the connection.
        out.set_content_provider(body->size(), answer.contentType.c_str(),
                                 [body, drip](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (!drip) {
                                     // Half the answer, then the connection goes.
                                     sink.write(body->data(), body->size() / 2);
                                     return false;
                                   }
                                   // One byte per call: the library calls again with offset moved
                                   // on by what was written, so a 50-byte body takes about 5
                                   // seconds.
                                   std::this_thread::sleep_for(kDripInterval);
                                   return sink.write(body->data() + offset, 1);
                                 });
        return;
      }
    }
    out.set_content(answer.body, answer.contentType.c_str());
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
}

void HttpServer::SendRecordingFile(const RecordingFetch& fetch, httplib::Response& out) {
  // Without a store there is no path, and the request ends in the same disk error as a file that
  // cannot be opened.
  std::optional<std::string> path = store_ ? store_->PathOf(fetch.recording, fetch.file, fetch.part) : std::nullopt;
  auto file = path ? std::make_shared<std::ifstream>(*path, std::ios::binary) : nullptr;
  std::error_code error;
  // The overload with an error code reports a missing file through error instead of throwing
  // inside the handler.
  const uintmax_t size = path ? std::filesystem::file_size(*path, error) : 0;
  if (!file || !*file || error) {
    out.status = 500;
    out.set_content("-1\nDisk error\n", "text/plain");
    return;
  }
  out.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
                           [file](size_t offset, size_t length, httplib::DataSink& sink) {
                             char buffer[64 * 1024];
                             // Each call seeks to the offset it is given and sends at most 64 KiB;
                             // a file of 150000 bytes goes out as 65536, 65536 and 18928. A read
                             // that yields nothing returns false and ends the transfer, because
                             // the announced length can no longer be met.
                             file->seekg(static_cast<std::streamoff>(offset));
                             file->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
                             const std::streamsize got = file->gcount();
                             return got > 0 && sink.write(buffer, static_cast<size_t>(got));
                           });
}

bool HttpServer::Bind(std::string& error) {
  if (options_.port == 0) {
    // The system picks the port, and port_ keeps the real number for port() to report. Both
    // branches leave -1 on failure.
    port_ = server_->bind_to_any_port(options_.address);
  } else {
    port_ = server_->bind_to_port(options_.address, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + options_.address + ":" + std::to_string(options_.port);
    return false;
  }
  return true;
}

void HttpServer::Serve() { server_->listen_after_bind(); }

void HttpServer::Stop() { server_->stop(); }

}  // namespace dvrsim
