// dvrsim: starts a simulated device from its profile and command line, serves
// it until SIGINT or SIGTERM, and exits with 0.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

#include "sim/src/app/options.h"
#include "sim/src/device/device.h"
#include "sim/src/device/password_hash.h"
#include "sim/src/device/state_file.h"
#include "sim/src/media/media_hub.h"
#include "sim/src/recordings/recording_store.h"
#include "sim/src/server/discovery.h"
#include "sim/src/server/http_server.h"

namespace dvrsim {
namespace {

// Returns the exit code 2, so that Run can report a failed start and leave in one statement; main
// uses 1 for an exception.
int Fail(const std::string& message) {
  std::fprintf(stderr, "dvrsim: %s\n", message.c_str());
  return 2;
}

// The profile the options name: a file, the built-in one of the type, or the
// built-in camera or DVR adapted to a type that has none of its own.
std::optional<Profile> LoadProfile(const Options& options, std::string& error) {
  std::string text;
  // 0 means the profile keeps the type it states itself.
  int adaptTo = 0;
  // A profile file wins over --type, which is then not looked at.
  if (!options.profile.empty()) {
    std::ifstream in(options.profile, std::ios::binary);
    if (!in) {
      error = "cannot read " + options.profile;
      return std::nullopt;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  } else if (std::optional<std::string_view> builtIn = BuiltInProfile(options.type)) {
    text = *builtIn;
  } else if (IsCameraType(options.type) || IsDvrType(options.type)) {
    // Dereferenced without a test, so the built-in profiles of types 2 and 39 must exist.
    text = *BuiltInProfile(IsCameraType(options.type) ? 2 : 39);
    adaptTo = options.type;
  } else {
    error = "device type " + std::to_string(options.type) + " is neither a camera nor a DVR";
    return std::nullopt;
  }
  std::optional<Profile> profile = ParseProfile(text, error);
  if (!profile) return std::nullopt;
  DeviceFacts& facts = profile->facts;
  // Command line values are laid over the parsed profile, so they win over it; 0 stands for an
  // option that was not given. --channels has no effect on a camera.
  if (adaptTo != 0) facts.type = adaptTo;
  if (options.channels != 0 && facts.kind == DeviceKind::kDvr) facts.channels = options.channels;
  // Testing the width is enough, since --size sets both numbers or neither.
  if (options.width != 0) {
    facts.width = options.width;
    facts.height = options.height;
  }
  if (options.fps != 0) facts.rate = options.fps;
  return profile;
}

// Returns a copy; the temporary from Lock() lives until the copy is made, so the caller holds no
// lock afterwards.
DeviceFacts FactsOf(Device& device) { return device.Lock()->facts; }

int Run(const Options& options) {
  std::string error;
  std::optional<Profile> profile = LoadProfile(options, error);
  if (!profile) return Fail(error);
  // Copied now because the profile is moved into the device below.
  const DiscoveryFacts discovery{options.bind, 0, profile->facts.type, profile->facts.name};

  const std::string password = options.password.empty() ? RandomPassword(12) : options.password;
  const std::string adminPassword = options.adminPassword.empty() ? RandomPassword(12) : options.adminPassword;
  Device device(std::move(*profile), options.state);
  {
    // The block ends this lock before the device is used again. The order inside matters: the
    // state file is loaded first, then the account from the command line is ensured in it, and the
    // save comes last so that the file holds the result.
    auto state = device.Lock();
    if (!options.state.empty() && !LoadStateFile(options.state, *state, error)) return Fail(error);
    state->users.Ensure(options.user, password);
    PowerOn(*state);
    if (!device.SaveLocked(*state, error)) return Fail(error);
  }
  device.SetAdmin(options.adminUser, adminPassword);

  // Every thread started from here on leaves the two signals to sigwait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads inherit the mask, so this must come before the first one starts. A blocked signal
  // stays pending, so one that arrives during the rest of the start is picked up by sigwait.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  MediaHub media(device);
  RecordingStore disk(options.disk, FactsOf(device));
  if (!disk.ok()) return Fail("cannot keep recordings in " + (options.disk.empty() ? "/tmp" : options.disk));
  HttpServer server(device, media, &disk, {options.bind, options.port, options.threads});
  if (!server.Bind(error)) return Fail(error);
  // Built after Bind because with --port 0 the port is known only then, and searches are answered
  // on the same number.
  DiscoveryResponder responder({options.bind, server.port(), discovery.type, discovery.name});
  std::string discoveryError;
  // A failed start here is not fatal: the device still serves HTTP, and the reason goes to stderr
  // after the listening line.
  const bool searchable = responder.Start(discoveryError);

  std::printf("listening on %s:%d\n", options.bind.c_str(), server.port());
  // Only generated passwords are printed; one given on the command line is not echoed.
  if (options.password.empty()) std::printf("user %s password %s\n", options.user.c_str(), password.c_str());
  if (options.adminPassword.empty()) {
    std::printf("admin user %s password %s\n", options.adminUser.c_str(), adminPassword.c_str());
  }
  // Output to a pipe is buffered in blocks, so without the flush a program waiting for the
  // listening line would not see it.
  std::fflush(stdout);
  if (!searchable) std::fprintf(stderr, "dvrsim: %s\n", discoveryError.c_str());

  // std::thread has no join with a time limit; the future supplies the bounded wait used at
  // shutdown.
  std::promise<void> served;
  std::future<void> stopped = served.get_future();
  std::thread serving([&] {
    server.Serve();
    served.set_value();
  });
  int signal = 0;
  sigwait(&signals, &signal);

  // Each live stream holds a connection, so the streams are shut down before the server is told to
  // stop.
  device.streams().Shutdown();
  device.events().WakeAll();
  server.Stop();
  // A client that keeps an idle connection open would hold the server for its
  // keep-alive time; what the device holds is already in its state file.
  if (stopped.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
    // _exit does not flush stdio, so that is done by hand. Returning instead would destroy a
    // thread that is still joinable, which ends the process through std::terminate.
    std::fflush(nullptr);
    ::_exit(0);
  }
  serving.join();
  return 0;
}

}  // namespace
}  // namespace dvrsim

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<dvrsim::Options> options = dvrsim::ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "dvrsim: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(dvrsim::HelpText().c_str(), stdout);
    return 0;
  }
  // Exceptions thrown by Run on this thread end here as exit code 1; one thrown on the serving
  // thread would not reach this handler.
  try {
    return dvrsim::Run(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dvrsim: %s\n", e.what());
    return 1;
  }
}
