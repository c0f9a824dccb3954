// Sixteen sessions recorded at once at 25 pictures a second, pictures of
// 30 to 60 KB as a camera's JPEGs are: the CPU time the recorder spends per
// picture (on the engine's threads and its writers together, kernel time
// included), the time a hand-over takes on the engine's thread, and the rate
// written to the disk, against the disk's own sequential write rate measured
// first in the same run. A second run hands pictures over as fast as the
// recorder takes them, to show how close to the disk's rate it gets.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "recorder/src/state/recorder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSessions = 16;
constexpr int kPicturesPerSecond = 25;

double g_diskBytesPerSecond = 0;  // from the first benchmark of the run

std::string ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "capturo-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Frame records of JPEG size, checksums made once, so that making them costs
// nothing during the measured run.
std::vector<std::vector<uint8_t>> Pictures(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> size(30 * 1024, 60 * 1024);
  std::vector<std::vector<uint8_t>> pictures;
  for (size_t i = 0; i < count; ++i) {
    const size_t payload = size(random);
    std::vector<uint8_t> record(sizeof(DvrMediaFrameHeader) + payload);
    for (size_t b = sizeof(DvrMediaFrameHeader); b < record.size(); ++b) record[b] = static_cast<uint8_t>(random());
    DvrMediaFrameHeader header{DVR_MEDIA_FRAME_MAGIC, DVR_MEDIA_KIND_VIDEO, DVR_MEDIA_CODEC_MJPEG,
                               DVR_MEDIA_FLAG_KEY_FRAME, DVR_MEDIA_FRAME_HEADER_SIZE, 0,
                               static_cast<uint32_t>(payload),
                               static_cast<uint32_t>(crc32_z(0, record.data() + sizeof header, payload)), 1, 0};
    std::memcpy(record.data(), &header, sizeof header);
    pictures.push_back(std::move(record));
  }
  return pictures;
}

void StoreStamp(std::vector<uint8_t>& record, uint32_t stamp) {
  std::memcpy(record.data() + offsetof(DvrMediaFrameHeader, stampMs), &stamp, sizeof stamp);
}

// The baseline: 512 MiB written in 1 MiB blocks and flushed, as the disk
// takes a long sequential write.
void BM_DiskSequentialWrite(benchmark::State& state) {
  const std::string folder = ScratchFolder();
  const size_t total = 512u << 20;
  std::vector<uint8_t> block(1u << 20, 0x5A);
  for (auto _ : state) {
    const int fd = ::open((folder + "/sequential").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    const auto start = Clock::now();
    for (size_t done = 0; done < total; done += block.size()) {
      if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
    }
    ::fdatasync(fd);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    g_diskBytesPerSecond = double(total) / seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["MB/s"] = g_diskBytesPerSecond / 1e6;
  std::filesystem::remove_all(folder);
}

struct RunFigures {
  double cpuSeconds = 0;
  double wallSeconds = 0;
  double handOverSeconds = 0;  // summed over the engine threads
  uint64_t handedOver = 0;
  uint64_t dropped = 0;
  uint64_t written = 0;
  uint64_t bytes = 0;
};

// Sixteen sessions, each fed by a thread of its own: at 25 a second when
// paced, else as fast as the recorder takes them (a full queue is retried).
// Without record, the feeding threads run alone: the CPU time they cost
// themselves, to be taken off the recorder's.
RunFigures RecordSixteen(bool paced, int seconds, bool withRecorder = true) {
  const std::string folder = ScratchFolder();
  RunFigures figures;
  {
    capturo::Recorder recorder(capturo::PosixFileSystem(), capturo::SystemClock());
    recorder.SetRecordFolder(folder.c_str());
    for (int s = 1; s <= kSessions; ++s) recorder.Initial(s, ("10.0.0." + std::to_string(s)).c_str(), "cam", 1);
    const size_t perSession = size_t(kPicturesPerSecond) * size_t(seconds);
    std::vector<std::vector<std::vector<uint8_t>>> pictures;
    for (int s = 1; s <= kSessions; ++s) pictures.push_back(Pictures(64, s));
    std::atomic<uint64_t> handedOver{0}, handOverNs{0};
    std::atomic<uint64_t> sink{0};
    auto handOver = [&](int s, std::vector<uint8_t>& record) {
      if (withRecorder) return recorder.HandOver(s, record.data(), nullptr, nullptr);
      sink += record[sizeof(DvrMediaFrameHeader)];
      return 1;
    };

    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    std::vector<std::thread> engineThreads;
    for (int s = 1; s <= kSessions; ++s) {
      engineThreads.emplace_back([&, s] {
        auto& mine = pictures[s - 1];
        const auto begin = Clock::now();
        for (size_t i = 0; i < perSession; ++i) {
          if (paced) std::this_thread::sleep_until(begin + std::chrono::milliseconds(40 * i));
          std::vector<uint8_t>& record = mine[i % mine.size()];
          StoreStamp(record, static_cast<uint32_t>(40 * i));
          for (;;) {
            const auto callStart = Clock::now();
            const int queued = handOver(s, record);
            handOverNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - callStart).count();
            if (queued || paced) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
          ++handedOver;
        }
      });
    }
    for (std::thread& thread : engineThreads) thread.join();
    for (int s = 1; s <= kSessions; ++s) recorder.Stop(s);  // everything queued is written
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.cpuSeconds = CpuSeconds() - cpuBefore;
    figures.handOverSeconds = double(handOverNs.load()) / 1e9;
    figures.handedOver = handedOver.load();
    for (int s = 1; s <= kSessions && withRecorder; ++s) {
      CapturoStatus status{};
      recorder.Status(s, &status);
      figures.written += status.framesWritten;
      figures.dropped += status.framesDropped;
      figures.bytes += status.bytesWritten;
    }
  }
  std::filesystem::remove_all(folder);
  return figures;
}

double g_feedersCpuPerPicture = 0;  // the paced feeding threads alone

// paced: the feeding threads' own cost is known (BM_SixteenFeedersAlone)
// and is taken off; unpaced feeders spin on a full queue, so only the whole
// process's time per picture is shown.
void Report(benchmark::State& state, const RunFigures& f, bool paced) {
  state.counters["pictures"] = double(f.written);
  state.counters["dropped"] = double(f.dropped);
  state.counters["cpu_us/picture"] = f.cpuSeconds / double(f.written) * 1e6;
  if (paced) {
    state.counters["recorder_cpu_us/picture"] = (f.cpuSeconds / double(f.written) - g_feedersCpuPerPicture) * 1e6;
  }
  state.counters["handover_us"] = f.handOverSeconds / double(f.handedOver) * 1e6;
  state.counters["write_MB/s"] = double(f.bytes) / f.wallSeconds / 1e6;
  if (g_diskBytesPerSecond > 0) {
    state.counters["of_disk_rate"] = double(f.bytes) / f.wallSeconds / g_diskBytesPerSecond;
  }
}

// The baseline of the CPU figures: the sixteen paced feeding threads with
// nothing to hand their pictures to.
void BM_SixteenFeedersAlone(benchmark::State& state) {
  for (auto _ : state) {
    const RunFigures figures = RecordSixteen(true, 8, false);
    state.SetIterationTime(figures.wallSeconds);
    g_feedersCpuPerPicture = figures.cpuSeconds / double(figures.handedOver);
    state.counters["cpu_us/picture"] = g_feedersCpuPerPicture * 1e6;
  }
}

void BM_SixteenSessionsAt25PerSecond(benchmark::State& state) {
  for (auto _ : state) {
    const RunFigures figures = RecordSixteen(true, 8);
    state.SetIterationTime(figures.wallSeconds);
    Report(state, figures, true);
  }
}

void BM_SixteenSessionsAsFastAsTheyGo(benchmark::State& state) {
  for (auto _ : state) {
    const RunFigures figures = RecordSixteen(false, 40);
    state.SetIterationTime(figures.wallSeconds);
    Report(state, figures, false);
  }
}

BENCHMARK(BM_DiskSequentialWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixteenFeedersAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixteenSessionsAt25PerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixteenSessionsAsFastAsTheyGo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
