// Parsing a 1 MiB whole-configuration answer (about 20,000 key=value lines of
// every category) into a DvrConfigAllRecord: the library's one-pass key
// matcher against a reference that follows the protocol's wording literally
// (for each line, each key of the table in order, a substring search). Both
// apply the same key actions; the records they give are compared byte for
// byte before timing. Prints both rates and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/bench/ratio_reporter.h"
#include "dvr/onwatch.h"
#include "live/src/cgi/answer_framing.h"
#include "live/src/config/cgi_response_parser.h"
#include "live/src/config/config_categories.h"

namespace {

using onwatch::KeyEntry;

constexpr const char* kUrl = "http://10.0.0.1:80/cgi-bin/user/Config.cgi?action=get&category=*";

// One line for a table entry, numbered n where the key takes a number.
std::string LineFor(const KeyEntry& entry, int n) {
  std::string key(entry.key);
  std::string number = std::to_string(1 + n % 16);
  if (key == "Account.User") return key + std::to_string(1 + n % 30) + (n % 2 ? ".Username=user" : ".Level=POWER USER");
  if (key == "DVR.Timer.Motion" || key == "DVR.Timer.Record") return key + ".L" + std::to_string(1 + n % 7) + ".Time=ff,0,ff,0,1,2";
  if (key == "DVR.Misc.Interface") return key + ".SerialType=RS485";
  if (key == "DVR.Camera.CH") return key + number + (n % 2 ? ".Title=Camera " + number : ".Brightness=50");
  if (key == "DVR.Device.CH") return key + number + (n % 2 ? ".Protocol=NORMAL" : ".Rate=9600");
  if (key == "DVR.Detection.CH") return key + number + (n % 2 ? ".MaskArea=ff,ff,ff,ff,0,0,0,0,1,2,3,4" : ".Alarm=N.O.");
  if (key == "DVR.Display") return key + ".QuadSeqDuration=5";
  if (key == "Camera.Preset.P") return key + number + ".Name=Preset " + number;
  if (key == "Camera.Cruise.Seq") return key + std::to_string(1 + n % 4) + ".Anchor" + number + ".PresetNo=3";
  if (key == "DVR.Misc.DaylightSaving") return key + ".Foo=1";
  if (key.back() != '=') return key + "=1";
  if (!entry.names.empty()) return key + std::string(entry.names[n % entry.names.size()].name);
  if (entry.size > 0) return key + "text value " + number;
  return key + std::to_string(100 + n);
}

std::string MakeAnswer(size_t bytes, size_t* lines) {
  const auto& table = onwatch::CategoryTable(onwatch::kCategoryAll);
  std::string answer = "0\nOK\n";
  *lines = 0;
  for (int n = 0; answer.size() < bytes; ++n) {
    for (const KeyEntry& entry : table.entries()) {
      std::string line = LineFor(entry, n) + "\n";
      if (answer.size() + line.size() > bytes) return answer;
      answer += line;
      ++*lines;
    }
  }
  return answer;
}

const std::string& Answer() {
  static size_t lines = 0;
  static const std::string answer = [] {
    std::string a = MakeAnswer(1 << 20, &lines);
    std::printf("answer: %zu bytes, %zu lines, %zu keys in the table\n", a.size(), lines,
                onwatch::CategoryTable(onwatch::kCategoryAll).entries().size());
    return a;
  }();
  return answer;
}

void ParseFast(DvrConfigAllRecord& record) {
  onwatch::CgiResponseParser parser;
  parser.ParseResponse(kUrl, Answer(), &record, true);
}

// The reference: the same framing and key actions, the key found by testing
// every key of the table in order with a substring search.
void ParseReference(DvrConfigAllRecord& record) {
  onwatch::FramedAnswer answer = onwatch::FrameAnswer(Answer());
  if (!answer.accepted() || !answer.HasDataLines()) return;
  onwatch::ClearCategoryRecord(onwatch::kCategoryAll, &record);
  onwatch::ParseTargets targets = onwatch::CategoryTargets(onwatch::kCategoryAll, &record, true);
  const auto entries = onwatch::CategoryTable(onwatch::kCategoryAll).entries();
  onwatch::ForEachLine(answer.data, [&](std::string_view line) {
    for (const KeyEntry& entry : entries) {
      size_t at = entry.atLineStart ? (line.starts_with(entry.key) ? 0 : std::string_view::npos) : line.find(entry.key);
      if (at != std::string_view::npos) {
        onwatch::KeyTable::Apply(entry, line, at, targets);
        break;
      }
    }
    return true;
  });
}

void BM_OnePassMatcher(benchmark::State& state) {
  auto record = std::make_unique<DvrConfigAllRecord>();
  for (auto _ : state) {
    ParseFast(*record);
    benchmark::DoNotOptimize(record.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Answer().size()));
}
BENCHMARK(BM_OnePassMatcher)->Unit(benchmark::kMillisecond);

void BM_KeyByKeyReference(benchmark::State& state) {
  auto record = std::make_unique<DvrConfigAllRecord>();
  for (auto _ : state) {
    ParseReference(*record);
    benchmark::DoNotOptimize(record.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Answer().size()));
}
BENCHMARK(BM_KeyByKeyReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  auto fast = std::make_unique<DvrConfigAllRecord>();
  auto reference = std::make_unique<DvrConfigAllRecord>();
  ParseFast(*fast);
  ParseReference(*reference);
  bool same = std::memcmp(fast.get(), reference.get(), sizeof *fast) == 0;
  std::printf("records identical: %s\n", same ? "yes" : "NO");

  dvr::bench::RunAndReport(argc, argv, [](const dvr::bench::Figures& figures) {
    const double fastSeconds = figures["BM_OnePassMatcher"].secondsPerIteration;
    const double referenceSeconds = figures["BM_KeyByKeyReference"].secondsPerIteration;
    if (fastSeconds > 0 && referenceSeconds > 0) {
      const double mb = Answer().size() / 1e6;
      std::printf("one-pass matcher: %.1f MB/s, key-by-key reference: %.1f MB/s, ratio %.1fx\n", mb / fastSeconds,
                  mb / referenceSeconds, referenceSeconds / fastSeconds);
    }
  });
  return same ? 0 : 1;
}
