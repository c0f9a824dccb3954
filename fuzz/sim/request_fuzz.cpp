// Requests of arbitrary bytes to simulated devices, through HandleRequest as
// the HTTP server calls it. Byte 0 picks the device type (or, from 5 on, feeds
// the rest to the profile or the state file reader), byte 1 the method and
// the credentials; the rest is the target, a line feed, and the body.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim/src/device/device.h"
#include "sim/src/device/profile.h"
#include "sim/src/device/state_file.h"
#include "sim/src/protocol/handle_request.h"

namespace {

constexpr int kTypes[] = {2, 35, 31, 39, 40};

dvrsim::Device& DeviceOf(int index) {
  static std::unique_ptr<dvrsim::Device> devices[5];
  if (!devices[index]) {
    std::string error;
    auto profile = dvrsim::ParseProfile(*dvrsim::BuiltInProfile(kTypes[index]), error);
    devices[index] = std::make_unique<dvrsim::Device>(std::move(*profile), "");
    {
      auto state = devices[index]->Lock();
      state->users.Ensure("admin", "pw");
      state->users.Add("viewer", "pw", "guest", "INFINITE");
    }
    devices[index]->SetAdmin("simadmin", "pw");
  }
  return *devices[index];
}

// "Basic " and the Base64 of "user:pw".
std::string Authorization(int who) {
  switch (who) {
    case 1: return "Basic YWRtaW46cHc=";          // admin:pw
    case 2: return "Basic dmlld2VyOnB3";          // viewer:pw
    case 3: return "Basic c2ltYWRtaW46cHc=";      // simadmin:pw
    case 4: return "Basic YWRtaW46d3Jvbmc=";      // admin:wrong
    default: return "";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const int selector = data[0] % 7;
  if (selector == 5) {
    std::string error;
    dvrsim::ParseProfile(rest, error);
    return 0;
  }
  if (selector == 6) {
    std::string error;
    auto profile = dvrsim::ParseProfile(*dvrsim::BuiltInProfile(39), error);
    dvrsim::DeviceState state(std::move(*profile));
    dvrsim::ApplyStateText(rest, state, error);
    dvrsim::StateText(state);
    return 0;
  }
  dvrsim::Request request;
  request.method = (data[1] & 1) ? "POST" : "GET";
  const size_t split = rest.find('\n');
  request.target = std::string(rest.substr(0, split));
  if (split != std::string_view::npos) request.body = std::string(rest.substr(split + 1));
  const int who = (data[1] >> 1) % 6;
  request.authorization = who == 5 ? request.body : Authorization(who);
  dvrsim::Answer answer = dvrsim::HandleRequest(DeviceOf(selector), request);
  if (answer.httpStatus < 100 || answer.httpStatus > 599) __builtin_trap();
  if (answer.deviceAnswer && answer.body.empty()) __builtin_trap();
  return 0;
}
