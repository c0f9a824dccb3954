// Sixteen sessions of live pictures at 25 a second for 10 seconds through the
// live library and this engine, against dvrsim: pictures the engine decoded
// against pictures the host's display callbacks got, and the CPU time a
// picture costs in our libraries beside its JPEG decoding and conversion.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/engine/onwatch_session.h"
#include "engine/tests/support/sim_device.h"

namespace {

using dvrengine::testing::kSimPassword;
using dvrengine::testing::kSimUser;
using dvrengine::testing::SimDevice;

std::atomic<uint64_t> shown[17];

int Count(void* user, const DvrDisplayRecord*) {
  shown[reinterpret_cast<intptr_t>(user)].fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void SixteenSessions(benchmark::State& state) {
  const std::string size = state.range(0) == 0 ? "352x288" : "704x576";
  SimDevice device({"--type", "39", "--size", size, "--fps", "25", "--threads", "128"});
  dvrengine::bench::LiveLibrary live;
  std::vector<int> sessions;
  for (int c = 1; c <= 16; ++c) {
    const int n = live.LoginTo(device.port(), kSimUser, kSimPassword, c);
    if (n <= 0) {
      state.SkipWithError("login failed");
      return;
    }
    sessions.push_back(n);
  }
  std::vector<DvrCallbackPair> pairs(17);
  for (auto _ : state) {
    for (int n : sessions) {
      shown[n] = 0;
      pairs[static_cast<size_t>(n)] = {&Count, reinterpret_cast<void*>(static_cast<intptr_t>(n))};
      StartRun(static_cast<unsigned char>(n), &pairs[static_cast<size_t>(n)], nullptr);
    }
    // Both sides are counted over the same ten seconds: from a moment when
    // every session runs, so that pictures decoded before StartRun (which the
    // library rightly ignores) do not count.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto sum = [&](uint64_t& host) {
      DvrEngineSessionStats total{};
      host = 0;
      for (int n : sessions) {
        DvrEngineSessionStats s{};
        DvrLiveEngineGetSessionStats(live.engine(), n, &s);
        host += shown[n].load();
        total.picturesDecoded += s.picturesDecoded;
        total.decodeNs += s.decodeNs;
        total.convertNs += s.convertNs;
        total.callbackNs += s.callbackNs;
        total.threadNs += s.threadNs;
      }
      return total;
    };
    uint64_t hostBefore = 0, hostAfter = 0;
    const DvrEngineSessionStats before = sum(hostBefore);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    DvrEngineSessionStats total = sum(hostAfter);
    const uint64_t host = hostAfter - hostBefore;
    total.picturesDecoded -= before.picturesDecoded;
    total.decodeNs -= before.decodeNs;
    total.convertNs -= before.convertNs;
    total.callbackNs -= before.callbackNs;
    total.threadNs -= before.threadNs;
    const double pictures = static_cast<double>(total.picturesDecoded);
    state.counters["decoded"] = pictures;
    state.counters["host_shown"] = static_cast<double>(host);
    // Pictures decoded that the host never got (a picture under way at either
    // moment of counting shows as plus or minus one per session).
    state.counters["lost"] = pictures - static_cast<double>(host);
    state.counters["decode_us"] = total.decodeNs / pictures / 1000.0;
    state.counters["convert_us"] = total.convertNs / pictures / 1000.0;
    state.counters["onwatch_and_host_us"] = total.callbackNs / pictures / 1000.0;
    state.counters["engine_rest_us"] =
        (total.threadNs - total.decodeNs - total.convertNs - total.callbackNs) / pictures / 1000.0;
    state.counters["ours_us"] = (total.threadNs - total.decodeNs - total.convertNs) / pictures / 1000.0;
    state.SetIterationTime(10.0);
  }
  for (int n : sessions) Logout(static_cast<unsigned char>(n));
}

BENCHMARK(SixteenSessions)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
