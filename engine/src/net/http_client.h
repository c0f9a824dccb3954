// One kept-alive HTTP connection to a device for CGI requests: each answer's
// body lands byte for byte in the caller's buffer, never past its capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/src/net/credentials.h"
#include "engine/src/net/curl_handles.h"
#include "engine/src/net/timeouts.h"

namespace dvrengine {

struct HttpResult {
  enum Outcome {
    kAnswered,   // a whole answer arrived and fitted
    kTooLarge,   // a whole answer would not fit: the buffer holds its first bytes
    kFailed,     // no whole answer: unreachable, time-out, cut short, bad URL
    kStopped,    // the caller ended the transfer (its sink or its stop question)
  };
  Outcome outcome = kFailed;
  size_t received = 0;  // bytes written to the buffer
  long status = 0;      // the HTTP status, when an answer began
};

class HttpClient {
 public:
  HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET url (sent as given, with the wire encoding applied) with HTTP Basic
  // from credentials; the body goes to buffer.
  HttpResult Get(std::string_view url, const Credentials& credentials, std::span<char> buffer,
                 const Timeouts& timeouts);
  // The same into a string, up to limit bytes.
  HttpResult GetText(std::string_view url, const Credentials& credentials, std::string& body, size_t limit,
                     const Timeouts& timeouts);

  // Receives the body of a 2xx answer as it arrives; false ends the transfer.
  using BodySink = std::function<bool(std::span<const uint8_t>)>;
  // Asked again and again while a transfer runs; true ends it.
  using StopQuestion = std::function<bool()>;
  // GET url of any length: the body of a 2xx answer goes to sink piece by
  // piece (another answer's body is dropped; its status tells). Bounded by
  // the connect time-out and by requestMs of silence, not by its length.
  // range ("first-last", bytes) asks for a part of the body; a device that
  // gives the whole body anyway is read until the sink has enough.
  HttpResult Fetch(std::string_view url, const Credentials& credentials, const Timeouts& timeouts,
                   const BodySink& sink, const StopQuestion& stop, std::string_view range = {});

 private:
  // The settings every request of this connection has.
  void Prepare(const std::string& wireUrl, const Credentials& credentials, const Timeouts& timeouts);
  // Clears what must not outlive a request: credentials and the sink.
  void Finish();

  EasyHandle handle_;
};

}  // namespace dvrengine
