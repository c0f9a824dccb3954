// What one tile's picture costs `dvrview serve` before it is sent: shrinking
// a picture of the simulator's sizes to a tile of a 4x4 grid and a 2x2 grid,
// and JPEG-encoding it, each on its own. The shrinking is also run as a
// reference that divides for every mean, and both give the same pixels
// (checked before timing); the ratio is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <tuple>

#include "common/bench/ratio_reporter.h"

#include "host/src/serve/jpeg_tiles.h"

namespace {

using dvrview::Picture;
using dvrview::TileSize;

// Colour bars with a moving square's worth of detail: roughly what the
// simulator draws, so that the encoder sees edges as well as flat areas.
Picture Bars(int width, int height) {
  Picture picture{width, height, {}, 0};
  picture.rgb.resize(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &picture.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      const int bar = x * 8 / width;
      p[0] = uint8_t((bar & 1) ? 200 : 20);
      p[1] = uint8_t((bar & 2) ? 200 : 20);
      p[2] = uint8_t((bar & 4) ? 200 : 20);
      if (y > height * 2 / 3) p[0] = p[1] = p[2] = uint8_t(x * 255 / width);
    }
  }
  return picture;
}

// The straightforward mean: three divisions a pixel.
Picture ShrunkByDivision(const Picture& picture, TileSize size) {
  Picture out{size.width, size.height, {}, picture.shownMs};
  out.rgb.resize(size_t(size.width) * size_t(size.height) * 3);
  for (int y = 0; y < size.height; ++y) {
    const int top = int(int64_t{y} * picture.height / size.height);
    const int bottom = std::max(top + 1, int(int64_t{y + 1} * picture.height / size.height));
    for (int x = 0; x < size.width; ++x) {
      const int left = int(int64_t{x} * picture.width / size.width);
      const int right = std::max(left + 1, int(int64_t{x + 1} * picture.width / size.width));
      uint32_t sum[3] = {0, 0, 0};
      for (int sy = top; sy < bottom; ++sy) {
        for (int sx = left; sx < right; ++sx) {
          for (int c = 0; c < 3; ++c) sum[c] += picture.rgb[(size_t(sy) * size_t(picture.width) + size_t(sx)) * 3 + size_t(c)];
        }
      }
      const uint32_t count = uint32_t(bottom - top) * uint32_t(right - left);
      for (int c = 0; c < 3; ++c) {
        out.rgb[(size_t(y) * size_t(size.width) + size_t(x)) * 3 + size_t(c)] = uint8_t((sum[c] + count / 2) / count);
      }
    }
  }
  return out;
}

void BM_ShrinkByDivision(benchmark::State& state) {
  const Picture picture = Bars(int(state.range(0)), int(state.range(1)));
  const TileSize size = dvrview::FitInto(picture, {int(state.range(2)), int(state.range(2)) * 3 / 4});
  for (auto _ : state) benchmark::DoNotOptimize(ShrunkByDivision(picture, size));
}

void BM_Shrink(benchmark::State& state) {
  const Picture picture = Bars(int(state.range(0)), int(state.range(1)));
  const TileSize box{int(state.range(2)), int(state.range(2)) * 3 / 4};
  const TileSize size = dvrview::FitInto(picture, box);
  for (auto _ : state) benchmark::DoNotOptimize(dvrview::Shrunk(picture, size));
  state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}

void BM_Encode(benchmark::State& state) {
  const Picture picture = Bars(int(state.range(0)), int(state.range(1)));
  const TileSize box{int(state.range(2)), int(state.range(2)) * 3 / 4};
  const Picture shrunk = dvrview::Shrunk(picture, dvrview::FitInto(picture, box));
  dvrview::JpegEncoder encoder;
  size_t bytes = 0;
  for (auto _ : state) bytes = encoder.Encode(shrunk).size();
  state.SetLabel(std::to_string(shrunk.width) + "x" + std::to_string(shrunk.height) + ", " +
                 std::to_string(bytes) + " bytes");
}

// picture width, height, tile width: 4x4 and 2x2 grids of a 1600-pixel-wide window
BENCHMARK(BM_Shrink)->Args({352, 288, 375})->Args({352, 288, 300})->Args({704, 576, 375})->Args({704, 576, 750})
    ->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ShrinkByDivision)->Args({352, 288, 375})->Args({704, 576, 375})->Args({704, 576, 750})
    ->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Encode)->Args({352, 288, 375})->Args({352, 288, 300})->Args({704, 576, 375})->Args({704, 576, 750})
    ->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  bool same = true;
  for (const auto& [width, height, tile] : {std::tuple{352, 288, 375}, {704, 576, 375}, {704, 576, 750}, {352, 288, 300}}) {
    const Picture picture = Bars(width, height);
    const TileSize size = dvrview::FitInto(picture, {tile, tile * 3 / 4});
    same = same && dvrview::Shrunk(picture, size).rgb == ShrunkByDivision(picture, size).rgb;
  }
  std::printf("shrunk pixels identical to the reference: %s\n", same ? "yes" : "NO");
  dvr::bench::RunAndReport(argc, argv, [](const dvr::bench::Figures& figures) {
    dvr::bench::PrintComparisons(
        figures, {{"shrink 352x288 to 343x281, reciprocal vs division", "BM_Shrink/352/288/375/process_time",
                   "BM_ShrinkByDivision/352/288/375/process_time"},
                  {"shrink 704x576 to 343x281, reciprocal vs division", "BM_Shrink/704/576/375/process_time",
                   "BM_ShrinkByDivision/704/576/375/process_time"},
                  {"shrink 704x576 to 686x562, reciprocal vs division", "BM_Shrink/704/576/750/process_time",
                   "BM_ShrinkByDivision/704/576/750/process_time"}});
  });
  return same ? 0 : 1;
}
