// dvrsim under load. Kept-alive CGI requests a second from one client,
// against the same requests answered in-process without sockets (the
// baseline); and the CPU time a second dvrsim spends serving 16 channels at
// 25 pictures a second to 16 clients, against encoding the same pictures
// in-process (the baseline).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "sim/src/device/device.h"
#include "sim/src/media/jpeg_encoder.h"
#include "sim/src/media/test_picture.h"
#include "sim/src/protocol/handle_request.h"
#include "sim/testing/http.h"
#include "sim/testing/sim_process.h"

namespace dvrsim::testing {
namespace {

const char* kTarget = "/cgi-bin/user/Config.cgi?action=get&category=Network.SNTP.*";

double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 1; i <= 13 && stat >> field; ++i) {
  }
  long utime = 0, stime = 0;
  stat >> utime >> stime;
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

void BM_CgiInProcess(benchmark::State& state) {
  std::string error;
  Device device(*ParseProfile(*BuiltInProfile(39), error), "");
  device.Lock()->users.Ensure(kUser, kPassword);
  Request request;
  request.target = kTarget;
  request.authorization = "Basic YWRtaW46YWRtaW4tcHc=";  // admin:admin-pw
  for (auto _ : state) benchmark::DoNotOptimize(HandleRequest(device, request));
  state.counters["requests_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CgiInProcess)->MinTime(1.0);

void BM_CgiKeptAlive(benchmark::State& state) {
  SimProcess sim({"--type", "39"});
  auto client = sim.Client();
  int64_t failed = 0;
  for (auto _ : state) {
    auto answer = client->Get(kTarget);
    if (!answer || answer->status != 200) ++failed;
  }
  state.counters["requests_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["failed"] = double(failed);
}
BENCHMARK(BM_CgiKeptAlive)->MinTime(2.0)->UseRealTime();

void BM_EncodeInProcess(benchmark::State& state) {
  TestPicture picture(704, 576);
  YuvPicture scratch(704, 576);
  JpegEncoder encoder;
  int64_t time = 0;
  for (auto _ : state) {
    picture.Draw(1 + int(time / 40 % 16), 16, time, scratch);
    benchmark::DoNotOptimize(encoder.Encode(scratch, "devtime=2026-12-18 13:12:19.040"));
    time += 40;
  }
  // 16 channels at 25 pictures a second need 400 of these a second.
  state.counters["cpu_per_second_for_400"] =
      benchmark::Counter(double(state.iterations()) / 400.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EncodeInProcess)->MinTime(1.0);

void BM_SixteenChannelsToSixteenClients(benchmark::State& state) {
  SimProcess sim({"--type", "39", "--fps", "25"});
  std::atomic<bool> stop{false};
  std::atomic<int64_t> pictures{0};
  std::vector<std::thread> clients;
  for (int channel = 1; channel <= 16; ++channel) {
    clients.emplace_back([&, channel] {
      auto client = sim.Client();
      client->Get(("/stream/video?channel=" + std::to_string(channel)).c_str(), [&](const char* data, size_t length) {
        for (size_t i = 0; i + 1 < length; ++i) {
          if (data[i] == '\xff' && data[i + 1] == '\xd8') ++pictures;
        }
        return !stop.load();
      });
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // every feed running
  for (auto _ : state) {
    const int64_t picturesBefore = pictures.load();
    const double cpuBefore = CpuSeconds(sim.pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    state.counters["sim_cpu_seconds_per_second"] = (CpuSeconds(sim.pid()) - cpuBefore) / wall;
    state.counters["pictures_per_second_received"] = double(pictures.load() - picturesBefore) / wall;
  }
  stop = true;
  sim.Stop();
  for (std::thread& client : clients) client.join();
}
BENCHMARK(BM_SixteenChannelsToSixteenClients)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace dvrsim::testing

BENCHMARK_MAIN();
