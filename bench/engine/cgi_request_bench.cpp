// GetDeviceConfig query code 3 through the live library and this engine,
// against dvrsim on loopback, beside a bare kept-alive libcurl GET of the same
// URL in the same run; prints the ratio of the two.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/engine/onwatch_session.h"
#include "engine/tests/support/sim_device.h"

namespace {

using dvrengine::testing::kSimPassword;
using dvrengine::testing::kSimUser;
using dvrengine::testing::SimDevice;

// The count is fixed so that both benchmarks send equally many requests; with three repetitions
// that is 6000 each.
constexpr int kRequests = 2000;

// The simulator starts on the first call and lives until the process ends, so both benchmarks talk
// to the same device.
SimDevice& Device() {
  static SimDevice device({"--type", "39", "--size", "176x144", "--fps", "1"});
  return device;
}

std::string NetworkUrl() {
  return "http://127.0.0.1:" + std::to_string(Device().port()) + "/cgi-bin/user/Config.cgi?action=get&category=Network.*";
}

// libcurl may deliver one body in several pieces, hence the append. Returning anything but the
// full byte count would make it abort the transfer.
size_t Keep(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One handle serves all iterations, so its connection is reused and the connection setup is not
// paid again for each request.
void BareCurlGet(benchmark::State& state) {
  CURL* curl = curl_easy_init();
  std::string body;
  const std::string url = NetworkUrl();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERNAME, kSimUser);
  curl_easy_setopt(curl, CURLOPT_PASSWORD, kSimPassword);
  curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  for (auto _ : state) {
    // Without this the string would collect the bodies of all iterations; clearing it also keeps
    // its storage for the next one.
    body.clear();
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("the bare GET failed");
  }
  curl_easy_cleanup(curl);
}

void GetDeviceConfigNetwork(benchmark::State& state) {
  dvrengine::bench::LiveLibrary live;
  const int session = live.LoginTo(Device().port(), kSimUser, kSimPassword);
  if (session <= 0) {
    state.SkipWithError("login failed");
    return;
  }
  // Allocated once before the timed loop, so the allocation is not part of the measured time.
  auto network = std::make_unique<DvrNetworkConfig>();
  for (auto _ : state) {
    if (GetDeviceConfig(session, ONWATCH_QUERY_NETWORK, nullptr, network.get()) != 1) {
      state.SkipWithError("GetDeviceConfig failed");
    }
  }
  Logout(static_cast<unsigned char>(session));
}

// Each in turn, several times, so that the two see the same machine.
BENCHMARK(BareCurlGet)->Iterations(kRequests)->Repetitions(3)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Wall time is what counts: a request mostly waits for the device, and CPU time would leave that
// wait out.
BENCHMARK(GetDeviceConfigNetwork)->Iterations(kRequests)->Repetitions(3)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Remembers the mean time of each benchmark, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Repetitions also yield single runs and other aggregates; the median alone is kept, as one slow
  // repetition hardly moves it.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      // The adjusted time comes in the unit the benchmark was registered with, so 250 here means
      // 250 us and becomes 250000 ns. Another unit needs another factor.
      const double ns = run.GetAdjustedRealTime() * 1000.0;  // microseconds -> ns
      if (run.run_name.function_name == "BareCurlGet") bare_ = ns;
      if (run.run_name.function_name == "GetDeviceConfigNetwork") library_ = ns;
    }
  }
  // The ratio needs both figures; if a filter left one benchmark out, its value is still 0 and no
  // ratio is printed.
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (bare_ > 0 && library_ > 0) {
      std::printf("GetDeviceConfig(3) / bare libcurl GET (medians): %.0f ns / %.0f ns = %.2f\n", library_, bare_,
                  library_ / bare_);
    }
  }

 private:
  double bare_ = 0, library_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
