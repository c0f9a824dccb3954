// What a session is, fixed at its connect: the device, the credentials, what
// the connect block asked for and what the device said about itself.
#pragma once

#include <string>

#include "engine/src/live/connect_facts.h"
#include "engine/src/net/credentials.h"

namespace dvrengine {

struct SessionSetup {
  int number = 0;        // 1..16
  std::string address;   // host name or dotted address
  int port = 0;
  Credentials credentials;
  int channel = 0;       // shown at first: 0 the default view, 1..16 one channel
  bool statusOnly = false;
  bool audioWanted = false;
  int pixelFormat = 1;   // DVR_PIXEL_...
  ConnectFacts facts;

  // The session asked for sound and the device sends it.
  bool HasSound() const { return audioWanted && facts.audio; }

  // "http://address:port"
  std::string BaseUrl() const { return "http://" + address + ":" + std::to_string(port); }
};

}  // namespace dvrengine
