// The live picture path: QIV_GetRawImage for a 1920 x 1080 picture with a
// display callback, the camera overlay text (an IP camera) or the DVR status
// (a DVR), with the motion copy off and on, and from N sessions on N threads
// at once. Baselines in the same run: a bare memcpy of the bytes the motion
// copy moves. Every figure is printed with the heap allocations counted per
// picture, then the ratios; it measures, it does not judge.
//
// The engine is a stand-in that costs nothing but what it is asked to move:
// no frame conversion is needed (pixel format 1), and its image scale copies
// the 352 x 240 x 3 bytes of the motion picture, so the motion copy moves the
// same bytes as the baseline memcpy.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "common/bench/ratio_reporter.h"
#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "live/src/frames/display_record.h"
#include "live/src/state/clock.h"
#include "live/src/state/library_state.h"

// ---- Heap allocations, counted for the whole process --------------------------------
// (Every replaced operator new allocates with malloc; every delete frees with free.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMotionWidth = 352;
constexpr int kMotionHeight = 240;
constexpr size_t kMotionBytes = size_t{kMotionWidth} * kMotionHeight * 3;
constexpr uint16_t kCameraType = 1;
constexpr uint16_t kDvrType = 17;

// ---- The stand-in engine ------------------------------------------------------------

std::atomic<uint16_t> g_nextDeviceType{kCameraType};

int RegisterCallbacks(DvrLiveEngine*, const DvrLiveCallbacks*) { return 1; }
int Connect(DvrLiveEngine*, int*, void* block, int, int) {
  static_cast<DvrConnectBlock*>(block)->deviceType = g_nextDeviceType.load();
  return 1;
}
int OneSession(DvrLiveEngine*, int) { return 1; }
int SwitchDisplay(DvrLiveEngine*, int, int) { return 1; }
int Control(DvrLiveEngine*, int, int, int, int, int) { return 1; }
int CgiRequest(DvrLiveEngine*, int, const char*, const char*, char*, int*) { return 0; }
int ScaleImage(DvrLiveEngine*, int, int, const void* source, int, int, void* target, int targetWidth,
               int targetHeight, int, int) {
  std::memcpy(target, source, size_t(targetWidth) * size_t(targetHeight) * 3);
  return 1;
}
int ConvertFrame(DvrLiveEngine*, int, const void*, void*, int, int) { return 1; }

DvrLiveEngine* Engine() {
  static DvrLiveEngineVtbl vtbl = [] {
    DvrLiveEngineVtbl table{};
    table.registerCallbacks = &RegisterCallbacks;
    table.connect = &Connect;
    table.startStream = &OneSession;
    table.disconnect = &OneSession;
    table.switchDisplay = &SwitchDisplay;
    table.control = &Control;
    table.cgiRequest = &CgiRequest;
    table.scaleImage = &ScaleImage;
    table.convertFrame = &ConvertFrame;
    return table;
  }();
  static DvrLiveEngine engine{&vtbl};
  return &engine;
}

// ---- The host -------------------------------------------------------------------------

std::atomic<uint64_t> g_shown{0};
int Display(void*, const DvrDisplayRecord* record) {
  // What a host reads before it draws.
  benchmark::DoNotOptimize(record->pixels);
  benchmark::DoNotOptimize(record->overlayText[0]);
  return 1;
}

struct Host {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t{kWidth} * kHeight * 4, 0x5A);
  std::vector<std::vector<uint8_t>> motionBuffers;
  std::vector<HANDLE> motionEvents;
  HWND window = DvrCreateWindow();

  Host() {
    LiveDllInitial(nullptr, nullptr, Engine());
    LiveRegisterMsgHwnd(window);
    for (int n = 1; n <= ONWATCH_MAX_SESSIONS; ++n) LoginAndStart(kCameraType);
    for (int n = 0; n <= ONWATCH_MAX_SESSIONS; ++n) {
      motionBuffers.emplace_back(DVR_MOTION_BUFFER_SIZE);
      motionEvents.push_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    }
  }
  int LoginAndStart(uint16_t type) {
    g_nextDeviceType = type;
    DvrLoginParams block{};
    std::snprintf(block.address, sizeof block.address, "10.70.0.%d", type);
    std::strcpy(block.userName, "admin");
    std::strcpy(block.password, "secret");
    block.httpPort = 80;
    const int n = Login(0, nullptr, &block, nullptr, 0);
    const DvrCallbackPair display{&Display, nullptr};
    StartRun(static_cast<unsigned char>(n), &display, nullptr);
    return n;
  }
  // Drains the messages posted so far (one every 2 seconds at most).
  void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
    }
  }
};

Host& TheHost() {
  static Host host;
  return host;
}

DvrLiveImage Picture(int width) {
  DvrLiveImage image{};
  image.pixels = TheHost().pixels.data();
  image.width = width;
  image.height = width == kWidth ? kHeight : kMotionHeight;
  image.timeStampValid = 1;
  image.timeStamp = SYSTEMTIME{2024, 5, 3, 17, 12, 34, 56, 789};
  image.infoTextPresent = 1;
  std::strcpy(image.infoText, "H.264 1920x1080 25 fps");
  image.overlayTextPresent = 1;
  std::strcpy(image.overlayText, "ID:1;Display:CAMERA;Title:Front gate;Position:U-L");
  image.extraTextPresent = 1;
  std::strcpy(image.extraText, "Motion");
  image.dvrStatus = 0x03;
  return image;
}

// Runs pictures of width into session n, counting allocations per picture.
void RunPictures(benchmark::State& state, int n, int width, bool motionCopy) {
  Host& host = TheHost();
  const auto session = static_cast<unsigned char>(n);
  SetMotionSettingSwitch(session, motionCopy ? 1 : 0, host.motionBuffers[n].data(), host.motionEvents[n]);
  DvrLiveImage image = Picture(width);
  QIV_GetRawImage(session, reinterpret_cast<long>(&image), 0);  // the first picture may set up
  const uint64_t allocationsBefore = g_allocations.load();
  for (auto _ : state) {
    QIV_GetRawImage(session, reinterpret_cast<long>(&image), 0);
  }
  const uint64_t allocations = g_allocations.load() - allocationsBefore;
  SetMotionSettingSwitch(session, 0, nullptr, nullptr);
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/picture"] =
      benchmark::Counter(double(allocations) / double(state.iterations()), benchmark::Counter::kAvgThreads);
  if (state.thread_index() == 0) host.Drain();
}

void BM_CameraPicture(benchmark::State& state) { RunPictures(state, 1, kWidth, state.range(0) != 0); }
BENCHMARK(BM_CameraPicture)->ArgName("motion")->Arg(0)->Arg(1);

// The motion copy of a picture small enough to be copied by the library itself.
void BM_CameraSmallPicture(benchmark::State& state) { RunPictures(state, 1, kMotionWidth, true); }
BENCHMARK(BM_CameraSmallPicture);

void BM_DvrPicture(benchmark::State& state) {
  Host& host = TheHost();
  // Session 16 becomes a DVR for this run, and a camera again after it.
  Logout(16);
  const int n = host.LoginAndStart(kDvrType);
  RunPictures(state, n, kWidth, state.range(0) != 0);
  Logout(static_cast<unsigned char>(n));
  host.LoginAndStart(kCameraType);
}
BENCHMARK(BM_DvrPicture)->ArgName("motion")->Arg(0)->Arg(1);

// Baseline: the bytes the motion copy moves, moved by memcpy alone.
void BM_MemcpyMotionBytes(benchmark::State& state) {
  std::vector<uint8_t>& target = TheHost().motionBuffers[0];
  const uint8_t* source = TheHost().pixels.data();
  for (auto _ : state) {
    std::memcpy(target.data(), source, kMotionBytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyMotionBytes);

// N sessions, each fed by a thread of its own.
void BM_SessionsOnThreads(benchmark::State& state) {
  RunPictures(state, state.thread_index() + 1, kWidth, false);
}
BENCHMARK(BM_SessionsOnThreads)->ThreadRange(1, ONWATCH_MAX_SESSIONS)->UseRealTime();

// The machine's own scaling, for comparison: every thread composes display
// records from data of its own (the largest part of a picture's work), with
// nothing shared between the threads at all.
void BM_PrivateWorkOnThreads(benchmark::State& state) {
  auto record = std::make_unique<DvrLiveSession>();
  record->login.deviceType = kCameraType;
  std::strcpy(record->name, "Live1");
  auto kept = std::make_unique<DvrConnectBlock>();
  const DvrLiveImage image = Picture(kWidth);
  DvrDisplayRecord display;
  for (auto _ : state) {
    onwatch::ComposeDisplayRecord(onwatch::DisplayContext{*record, *kept, nullptr, image, image.pixels, 0}, display);
    benchmark::DoNotOptimize(display.overlayText[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrivateWorkOnThreads)->ThreadRange(1, ONWATCH_MAX_SESSIONS)->UseRealTime();

// What each picture pays to find its session and read the clock, from N
// threads at once: the library's way (each slot behind a lock of its own, a
// clock pointer read without a lock) beside the way it was done before (one
// mutex around the whole table, and the clock read through std::atomic_load
// of a shared pointer, which takes a lock of the standard library's).
void BM_LookupNow(benchmark::State& state) {
  onwatch::SessionTable& sessions = onwatch::LibraryState::Get().sessions;
  const int n = state.thread_index() + 1;
  for (auto _ : state) {
    std::shared_ptr<onwatch::Session> session = sessions.Find(n);
    benchmark::DoNotOptimize(session.get());
    benchmark::DoNotOptimize(onwatch::CurrentClock().Now());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupNow)->ThreadRange(1, ONWATCH_MAX_SESSIONS)->UseRealTime();

struct FormerLookup {
  std::mutex tableLock;
  std::array<std::shared_ptr<onwatch::Session>, ONWATCH_MAX_SESSIONS> slots;
  std::shared_ptr<onwatch::Clock> clock = std::make_shared<onwatch::SteadyClock>();
  FormerLookup() {
    for (int n = 1; n <= ONWATCH_MAX_SESSIONS; ++n) slots[n - 1] = onwatch::LibraryState::Get().sessions.Find(n);
  }
};

void BM_LookupFormer(benchmark::State& state) {
  static FormerLookup former;
  const int n = state.thread_index() + 1;
  for (auto _ : state) {
    std::shared_ptr<onwatch::Session> session;
    {
      std::lock_guard lock(former.tableLock);
      session = former.slots[n - 1];
    }
    benchmark::DoNotOptimize(session.get());
    benchmark::DoNotOptimize(std::atomic_load(&former.clock)->Now());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupFormer)->ThreadRange(1, ONWATCH_MAX_SESSIONS)->UseRealTime();

// The frame lock each picture takes and gives back, each thread its own: the
// mutex the library uses beside the semaphore it used before, whose release
// makes a system call (a futex wake) even when nobody waits.
void BM_FrameLockNow(benchmark::State& state) {
  std::mutex lock;
  for (auto _ : state) {
    std::lock_guard held(lock);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameLockNow)->ThreadRange(1, ONWATCH_MAX_SESSIONS)->UseRealTime();

void BM_FrameLockFormer(benchmark::State& state) {
  std::binary_semaphore semaphore{1};
  for (auto _ : state) {
    semaphore.acquire();
    benchmark::ClobberMemory();
    semaphore.release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameLockFormer)->ThreadRange(1, ONWATCH_MAX_SESSIONS)->UseRealTime();

// Per-picture times and the ratios.
void PrintFigures(const dvr::bench::Figures& figures) {
  const double memcpyNs = figures["BM_MemcpyMotionBytes"].nanoseconds;
  std::printf("\nper picture (real time), heap allocations per picture:\n");
  for (const char* name : {"BM_CameraPicture/motion:0", "BM_CameraPicture/motion:1", "BM_CameraSmallPicture",
                           "BM_DvrPicture/motion:0", "BM_DvrPicture/motion:1"}) {
    std::printf("  %-28s %8.3f us  %.4f allocations\n", name, figures[name].nanoseconds / 1000,
                figures.Counter(name, "allocs/picture"));
  }
  std::printf("  %-28s %8.3f us  (%zu bytes)\n", "memcpy of the motion bytes", memcpyNs / 1000, kMotionBytes);
  for (const char* name : {"BM_CameraPicture/motion:1", "BM_CameraSmallPicture", "BM_DvrPicture/motion:1"}) {
    if (memcpyNs > 0) std::printf("  %s / memcpy = %.2f\n", name, figures[name].nanoseconds / memcpyNs);
  }
  const double single = figures.Counter("BM_SessionsOnThreads/real_time/threads:1", "items_per_second");
  const double privateSingle = figures.Counter("BM_PrivateWorkOnThreads/real_time/threads:1", "items_per_second");
  std::printf("\nN sessions on N threads (this machine: %u hardware threads, shared with other work);\n"
              "beside it, the same measure for private work that shares nothing:\n",
              std::thread::hardware_concurrency());
  for (int n = 1; n <= ONWATCH_MAX_SESSIONS; n *= 2) {
    const std::string threads = "/real_time/threads:" + std::to_string(n);
    const double total = figures.Counter("BM_SessionsOnThreads" + threads, "items_per_second");
    const double privateTotal = figures.Counter("BM_PrivateWorkOnThreads" + threads, "items_per_second");
    if (single <= 0 || total <= 0 || privateSingle <= 0) continue;
    std::printf("  N=%2d  total %10.0f pictures/s  = %.2f x N x the single-session rate"
                "   (private work: %.2f)\n",
                n, total, total / (n * single), privateTotal / (n * privateSingle));
  }
  for (const char* what : {"Lookup", "FrameLock"}) {
    std::printf("\n%s per picture, N threads (total per second; now as a multiple of the former way):\n",
                std::string(what) == "Lookup" ? "session look-up and clock read" : "frame lock taken and given back");
    for (int n = 1; n <= ONWATCH_MAX_SESSIONS; n *= 2) {
      const std::string threads = "/real_time/threads:" + std::to_string(n);
      const double now = figures.Counter("BM_" + std::string(what) + "Now" + threads, "items_per_second");
      const double former = figures.Counter("BM_" + std::string(what) + "Former" + threads, "items_per_second");
      if (now <= 0 || former <= 0) continue;
      std::printf("  N=%2d  now %12.0f/s  former %12.0f/s  = %.1fx\n", n, now, former, now / former);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheHost();
  dvr::bench::FigureReporter reporter(PrintFigures);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  LiveDllClose();
  benchmark::Shutdown();
  return 0;
}
