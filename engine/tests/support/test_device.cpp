// The test device's pages and streams.
#include "engine/tests/support/test_device.h"

#include <httplib.h>

#include <cstdio>

#include "engine/tests/support/jpeg_pictures.h"

namespace dvrengine::testing {

namespace {

using namespace std::chrono_literals;

// Plays a device over HTTP on loopback, with pages and endless streams that a test can change
// while they run. Handlers run on the server's worker threads and share the facts, canned answers,
// pictures, events and request log with the test under one mutex. A stream's provider is called
// again and again, sends one piece each time, and ends when the device stops or the drop
// generation moves on. One condition variable announces both new events and new requests. Picture
// times are written in UTC, to the millisecond.
std::string DeviceTimeText(std::chrono::system_clock::time_point at) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  const time_t seconds = static_cast<time_t>(ms / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

// Counts a stream open for as long as it lives.
struct StreamCount {
  // The stream's provider holds this through a shared pointer, so the count falls when the server
  // lets go of the provider, however the stream ended.
  explicit StreamCount(std::atomic<int>& count) : count_(count) { ++count_; }
  ~StreamCount() { --count_; }
  std::atomic<int>& count_;
};

}  // namespace

TestDevice::TestDevice() : server_(std::make_unique<httplib::Server>()) {
  facts_ =
      "Device.Type=39\nDevice.Value=0,0,0,1b\nRecording.Name=Front door\nVideo.Width=352\nVideo.Height=288\n"
      "Video.Rate=25\nVideo.Channels=16\nChannel.Select=1\nCamera.Kind=0\nCamera.PtzAddress=1\n"
      "Channel.1.Kind=18\nChannel.1.PtzAddress=3\nAudio=1\n";
  jpeg_ = EncodePlainJpeg(width_, height_, 120, 90, 160);
  httplib::Server& s = *server_;
  // An open stream occupies a worker for as long as it lasts, so the 48 threads limit how many
  // streams and requests can be served at once.
  s.new_task_queue = [] { return new httplib::ThreadPool(48); };
  s.set_tcp_nodelay(true);
  s.set_keep_alive_max_count(100000);
  s.set_keep_alive_timeout(5);
  s.set_payload_max_length(1 << 20);

  // This route must be added before the general /cgi-bin/ one, which matches the same path; the
  // server takes the first match.
  s.Get("/cgi-bin/user/Connect.cgi", [this](const httplib::Request& req, httplib::Response& res) {
    // Requests are recorded before the login is checked, so refused ones can be found by tests
    // too.
    Record(req.target, req.get_header_value("Authorization"), req.remote_port);
    if (!Authorized(req.get_header_value("Authorization"))) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"device\"");
      res.set_content("401\nUnauthorized\n", "text/plain");
      return;
    }
    std::lock_guard lock(mutex_);
    auto canned = answers_.find("user/Connect.cgi");
    if (canned != answers_.end()) {
      res.status = canned->second.status;
      res.set_content(canned->second.body, "text/plain");
      return;
    }
    res.set_content("0\nOK\n" + facts_, "text/plain");
  });

  s.Get(R"(/cgi-bin/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
    Record(req.target, req.get_header_value("Authorization"), req.remote_port);
    // The answer is copied out under the lock, so that a delay below holds up only this request
    // and not the whole device.
    CannedAnswer answer{200, "0\nOK\n"};
    {
      std::lock_guard lock(mutex_);
      auto canned = answers_.find(req.matches[1].str());
      if (canned != answers_.end()) answer = canned->second;
    }
    // A wrong login replaces the canned answer as a whole, whatever the test had set for the path.
    if (!Authorized(req.get_header_value("Authorization"))) answer = {401, "401\nUnauthorized\n"};
    if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
    res.status = answer.status;
    if (answer.cutShort) {
      auto body = std::make_shared<std::string>(answer.body);
      // Twice the real length is announced: a body of 10 bytes promises 20, the first call sends
      // 10, and the second, at offset 10, returns false. The client sees the connection end in the
      // middle of the body. The body is shared because the provider runs after this handler has
      // returned.
      res.set_content_provider(body->size() * 2, "text/plain",
                               [body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write(body->data(), body->size());
                                 return offset == 0;
                               });
      return;
    }
    res.set_content(answer.body, "text/plain");
  });

  s.Get("/stream/video", [this](const httplib::Request& req, httplib::Response& res) {
    Record(req.target, req.get_header_value("Authorization"), req.remote_port);
    if (!Authorized(req.get_header_value("Authorization"))) {
      res.status = 401;
      res.set_content("401\nUnauthorized\n", "text/plain");
      return;
    }
    const int channel = req.has_param("channel") ? std::stoi(req.get_param_value("channel")) : 0;
    // The stream remembers the generation it was opened in, so DropStreams ends it but leaves
    // streams opened later alone.
    const int generation = dropGeneration_.load();
    auto count = std::make_shared<StreamCount>(openStreams_);
    res.set_chunked_content_provider(
        "multipart/x-mixed-replace; boundary=dvrframe",
        [this, channel, generation, count](size_t, httplib::DataSink& sink) {
          std::vector<uint8_t> jpeg;
          int perSecond = 25;
          {
            // Picture, rate and channel count are read afresh for each picture, so SetPictures and
            // SetChannels act on streams already open. After SetChannels(4), a stream of channel 5
            // ends here.
            std::lock_guard lock(mutex_);
            if (channel > channels_) return false;
            jpeg = WithDeviceTime(jpeg_, DeviceTimeText(std::chrono::system_clock::now()));
            perSecond = perSecond_;
          }
          const std::string head = "--dvrframe\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                   std::to_string(jpeg.size()) + "\r\n\r\n";
          sink.write(head.data(), head.size());
          sink.write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
          sink.write("\r\n", 2);
          // The rate must be at least 1, as it is a divisor. 25 a second gives 40 ms; 30 gives 33
          // ms, which the 5 ms steps below round up to 35.
          const auto pause = std::chrono::milliseconds(1000 / perSecond);
          // Waiting in short steps lets a stop or a drop end the stream within about 5 ms instead
          // of a whole picture's pause.
          for (auto waited = 0ms; waited < pause; waited += 5ms) {
            if (stopping_ || dropGeneration_ != generation) return false;
            std::this_thread::sleep_for(5ms);
          }
          return !stopping_ && dropGeneration_ == generation;
        });
  });

  s.Get("/stream/audio", [this](const httplib::Request& req, httplib::Response& res) {
    Record(req.target, req.get_header_value("Authorization"), req.remote_port);
    const int generation = dropGeneration_.load();
    auto count = std::make_shared<StreamCount>(openStreams_);
    res.set_chunked_content_provider("audio/basic", [this, generation, count](size_t, httplib::DataSink& sink) {
      // 320 bytes every 40 ms make 8000 bytes a second, the rate of audio/basic.
      std::string block(320, '\0');
      for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i % 2 == 0 ? 0x10 : 0x90);
      sink.write(block.data(), block.size());
      for (auto waited = 0ms; waited < 40ms; waited += 5ms) {
        if (stopping_ || dropGeneration_ != generation) return false;
        std::this_thread::sleep_for(5ms);
      }
      return !stopping_ && dropGeneration_ == generation;
    });
  });

  s.Get("/stream/events", [this](const httplib::Request& req, httplib::Response& res) {
    Record(req.target, req.get_header_value("Authorization"), req.remote_port);
    const int generation = dropGeneration_.load();
    auto count = std::make_shared<StreamCount>(openStreams_);
    // The position must last from one provider call to the next, so it lives in a shared pointer
    // held by the provider.
    auto sent = std::make_shared<size_t>(0);
    {
      std::lock_guard lock(mutex_);
      *sent = events_.size();  // only events raised from now on
    }
    res.set_chunked_content_provider("text/plain", [this, generation, count, sent](size_t, httplib::DataSink& sink) {
      std::vector<std::string> news;
      {
        std::unique_lock lock(mutex_);
        // The wait ends after 50 ms even without news, so a drop, which does not notify, is still
        // noticed below.
        changed_.wait_for(lock, 50ms, [&] { return events_.size() > *sent || stopping_; });
        // Events are only ever appended, so the position stays valid: with 2 sent and 5 raised,
        // blocks 2, 3 and 4 go out.
        news.assign(events_.begin() + static_cast<std::ptrdiff_t>(*sent), events_.end());
        *sent = events_.size();
      }
      // Writing happens outside the lock, so a slow client does not block RaiseEvent or other
      // requests.
      for (const std::string& block : news) {
        const std::string text = block + "\n";
        sink.write(text.data(), text.size());
      }
      if (news.empty()) sink.write("\n", 1);  // keeps the connection alive
      return !stopping_ && dropGeneration_ == generation;
    });
  });

  // Binding here rather than in the thread makes the port known by the time the constructor
  // returns.
  port_ = s.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the server runs would be lost, and the destructor would wait for ever.
  for (int i = 0; i < 400 && !server_->is_running(); ++i) std::this_thread::sleep_for(5ms);
}

TestDevice::~TestDevice() {
  // The flag comes first: the server's thread finishes only after its workers do, and a stream's
  // worker leaves its loop only on this flag or a drop. The notification wakes waiting event
  // streams, and the join keeps the members alive until no handler uses them.
  stopping_ = true;
  changed_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void TestDevice::SetCredentials(std::string user, std::string password) {
  std::lock_guard lock(mutex_);
  user_ = std::move(user);
  password_ = std::move(password);
}

void TestDevice::SetConnectFacts(std::string lines) {
  std::lock_guard lock(mutex_);
  facts_ = std::move(lines);
}

// The path is what follows /cgi-bin/, without a query, such as "user/Connect.cgi". A second answer
// for the same path replaces the first.
void TestDevice::SetAnswer(const std::string& path, CannedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

void TestDevice::SetPictures(int width, int height, int perSecond) {
  // Encoding is done before the lock is taken, so open streams are not held up by it.
  std::vector<uint8_t> jpeg = EncodePlainJpeg(width, height, 120, 90, 160);
  std::lock_guard lock(mutex_);
  width_ = width;
  height_ = height;
  perSecond_ = perSecond;
  jpeg_ = std::move(jpeg);
}

void TestDevice::SetChannels(int channels) {
  std::lock_guard lock(mutex_);
  channels_ = channels;
  const std::string key = "Video.Channels=";
  const size_t at = facts_.find(key);
  if (at != std::string::npos) {
    // Only the digits between the key and the line's end are replaced: in "Video.Channels=16" the
    // 2 characters after the 15 of the key. Facts without this key stay as they are.
    facts_.replace(at + key.size(), facts_.find('\n', at) - at - key.size(), std::to_string(channels));
  }
}

void TestDevice::DropStreams() { ++dropGeneration_; }

void TestDevice::RaiseEvent(const std::string& block) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(block);
  }
  changed_.notify_all();
}

void TestDevice::Record(const std::string& target, const std::string& authorization, int remotePort) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({target, authorization, remotePort});
  }
  changed_.notify_all();
}

bool TestDevice::Authorized(const std::string& authorization) const {
  // This and Record take the mutex themselves, so a handler must call them before it locks.
  std::lock_guard lock(mutex_);
  const std::string expected = httplib::make_basic_authentication_header(user_, password_).second;
  return authorization == expected;
}

std::vector<DeviceRequest> TestDevice::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<DeviceRequest> TestDevice::RequestsTo(const std::string& pathPrefix) const {
  std::vector<DeviceRequest> matching;
  for (const DeviceRequest& request : Requests()) {
    // The search is allowed to match at position 0 only, so "/stream" finds
    // "/stream/video?channel=1" but not a target that contains it further on.
    if (request.target.rfind(pathPrefix, 0) == 0) matching.push_back(request);
  }
  return matching;
}

// The whole log since construction is searched, so a request that came before the call satisfies
// it at once.
bool TestDevice::WaitForRequest(const std::string& pathPrefix, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    for (const DeviceRequest& request : requests_) {
      if (request.target.rfind(pathPrefix, 0) == 0) return true;
    }
    return false;
  });
}

}  // namespace dvrengine::testing
