// Sixteen play slots of the playback library playing at once at the highest
// fast-forward level through this engine, a recording of dvrsim's (704 x 576
// JPEG pictures, 25 a second) looping in each: the pictures a second handed
// to the host's display callback, and the CPU time a picture costs in our
// libraries beside its decoding (the baseline) and its pixel conversion.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dvr/engine.h"
#include "dvr/platform.h"
#include "dvr/rewindor.h"
#include "engine/tests/support/sim_device.h"

namespace {

using dvrengine::testing::SimDevice;
using Clock = std::chrono::steady_clock;

constexpr int kSlots = 16;
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(6);

std::atomic<uint64_t> shown{0};

int Count(void*, const DvrDisplayRecord*) {
  shown.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

// The device's first recording, both parts, in a folder of the benchmark's.
std::vector<std::string> FetchRecording(const SimDevice& sim, const std::string& folder) {
  sim.Page("/cgi-bin/supervisor/NetworkBk.cgi?action=playback&hdd_num=0&start_time=2000%201%201%200%200%200");
  std::vector<std::string> parts;
  for (int part = 0; part < 2; ++part) {
    const std::string bytes = sim.Page("/stream/recording?name=CH01_0001&part=" + std::to_string(part));
    if (bytes.size() < 1000) return {};
    parts.push_back(folder + "/part" + std::to_string(part) + ".qiv");
    std::ofstream(parts.back(), std::ios::binary) << bytes;
  }
  return parts;
}

// Answers the library's engine events as a host does, for a while.
void Pump(HWND window, Clock::duration time) {
  const auto until = Clock::now() + time;
  while (Clock::now() < until) {
    MSG msg{};
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
      if (msg.message == REWINDOR_MSG_SLOT && msg.wParam == REWINDOR_SLOT_EVENT) {
        PlaybackHandleError(static_cast<uint8_t>(msg.lParam >> 16), static_cast<uint16_t>(msg.lParam & 0xFFFF));
      }
    }
    DvrWaitMessage(window, 10);
  }
}

DvrEnginePlayerStats Total(DvrPlaybackEngine* engine, const std::vector<int>& slots) {
  DvrEnginePlayerStats total{};
  for (int index : slots) {
    DvrEnginePlayerStats s{};
    DvrPlaybackEngineGetPlayerStats(engine, index, &s);
    total.picturesDelivered += s.picturesDelivered;
    total.readNs += s.readNs;
    total.decodeNs += s.decodeNs;
    total.convertNs += s.convertNs;
    total.callbackNs += s.callbackNs;
    total.threadNs += s.threadNs;
  }
  return total;
}

void SixteenSlotsFastForwardLevel4(benchmark::State& state) {
  SimDevice sim({"--type", "40"});
  char pattern[] = "/tmp/bench-players-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return state.SkipWithError("no folder");
  const std::string folder = pattern;
  const std::vector<std::string> parts = FetchRecording(sim, folder);
  if (parts.empty()) return state.SkipWithError("no recording");

  DvrPlaybackEngine* engine = DvrPlaybackEngineCreate();
  HWND window = DvrCreateWindow();
  PlaybackDllInitail(nullptr, engine);
  RegMsgHwnd(window);
  const RewindorDisplayCallbackPair display{&Count, nullptr};
  PlaybackSetCallback(&display);
  std::vector<int> slots;
  for (int k = 0; k < kSlots; ++k) {
    int index = 0;
    RewindorPlaySlot* slot = PlaybackInitial(static_cast<int>(parts.size()), &index, 1, 0, 0);
    for (size_t p = 0; p < parts.size(); ++p) std::strncpy(slot->entries[p]->path, parts[p].c_str(), DVR_PATH_SIZE - 1);
    slot->loop = 1;
    const int32_t noAudio = 0;
    int32_t position = 0;
    if (PlaybackStart(index, nullptr, &noAudio, 0, &position, 1) != 1) return state.SkipWithError("no start");
    for (int level = 1; level <= REWINDOR_MAX_SPEED_LEVEL; ++level) PlaybackFast(index);
    slots.push_back(index);
  }
  for (auto _ : state) {
    Pump(window, kWarmUp);
    const uint64_t shownBefore = shown.load();
    const DvrEnginePlayerStats before = Total(engine, slots);
    Pump(window, kMeasured);
    const double host = double(shown.load() - shownBefore);
    DvrEnginePlayerStats after = Total(engine, slots);
    const double pictures = double(after.picturesDelivered - before.picturesDelivered);
    const double seconds = std::chrono::duration<double>(kMeasured).count();
    auto perPictureUs = [&](uint64_t later, uint64_t earlier) { return double(later - earlier) / pictures / 1000.0; };
    const double decode = perPictureUs(after.decodeNs, before.decodeNs);
    const double convert = perPictureUs(after.convertNs, before.convertNs);
    const double thread = perPictureUs(after.threadNs, before.threadNs);
    state.counters["host_pictures_per_s"] = host / seconds;
    state.counters["engine_pictures_per_s"] = pictures / seconds;
    state.counters["decode_us"] = decode;
    state.counters["convert_us"] = convert;
    state.counters["read_us"] = perPictureUs(after.readNs, before.readNs);
    state.counters["rewindor_and_host_us"] = perPictureUs(after.callbackNs, before.callbackNs);
    // Our own code: reading and checking records, pacing, frame records and
    // the playback library; everything but FFmpeg's decoder and converter.
    state.counters["ours_us"] = thread - decode - convert;
    state.counters["ours_per_decode"] = (thread - decode - convert) / decode;
    state.SetIterationTime(seconds);
  }
  PlaybackDllClose();
  DvrPlaybackEngineDestroy(engine);
  DvrDestroyWindow(window);
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

BENCHMARK(SixteenSlotsFastForwardLevel4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
