/*
 * Builds a Device from a built-in profile, gives it accounts and powers it on, then passes
 * requests straight to HandleRequest without a socket. Passwords follow from user names through
 * PasswordOf, both when accounts are made and when Ask signs a request, so a caller only names the
 * user. Admin signs with the separate account given to SetAdmin.
 */
#include "sim/tests/support/test_device.h"

#include <stdexcept>

#include "sim/src/device/password_hash.h"
#include "sim/src/device/profile.h"
#include "sim/src/protocol/handle_request.h"

namespace dvrsim::testing {

namespace {

// Packs three bytes into 24 bits and emits four 6-bit letters, with '=' for missing bytes: "a:b"
// becomes "YTpi" and "a:" becomes "YTo=".
std::string Base64(std::string_view text) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3) {
    uint32_t chunk = static_cast<uint8_t>(text[i]) << 16;
    if (i + 1 < text.size()) chunk |= static_cast<uint8_t>(text[i + 1]) << 8;
    if (i + 2 < text.size()) chunk |= static_cast<uint8_t>(text[i + 2]);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += i + 1 < text.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

}  // namespace

std::string PasswordOf(std::string_view user) { return std::string(user) + "-pw"; }

std::string BasicHeader(std::string_view user, std::string_view password) {
  return "Basic " + Base64(std::string(user) + ":" + std::string(password));
}

TestDevice::TestDevice(int type, std::string statePath) {
  // Comes first so that it is in force before any password is set.
  UseFastPasswordHashes();
  std::string error;
  std::optional<Profile> profile = ParseProfile(BuiltInProfile(type).value_or(""), error);
  if (!profile) throw std::runtime_error("profile of type " + std::to_string(type) + ": " + error);
  device_ = std::make_unique<Device>(std::move(*profile), std::move(statePath));
  {
    // The inner block ends the lock's scope before SetAdmin is called on the device.
    auto state = device_->Lock();
    state->users.Ensure("admin", PasswordOf("admin"));
    for (const char* group : {"user", "guest", "nobody"}) state->users.Add(group, PasswordOf(group), group, "INFINITE");
    PowerOn(*state);
  }
  device_->SetAdmin("simadmin", "admin-pw");
}

Answer TestDevice::Ask(std::string_view target, std::string_view user, std::string_view method) {
  Request request;
  request.method = method;
  request.target = target;
  // An empty user sends no credentials at all, which lets a test ask as a stranger.
  if (!user.empty()) request.authorization = BasicHeader(user, PasswordOf(user));
  return HandleRequest(*device_, request);
}

std::string TestDevice::Body(std::string_view target, std::string_view user) { return Ask(target, user).body; }

Answer TestDevice::Admin(std::string_view target, std::string_view method) {
  Request request;
  request.method = method;
  request.target = target;
  request.authorization = BasicHeader("simadmin", "admin-pw");
  return HandleRequest(*device_, request);
}

}  // namespace dvrsim::testing
