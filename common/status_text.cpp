// The status text parser: splits the engine's key=value lines and applies each
// line to the caller's record according to the mode.
#include "common/status_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/ascii.h"
#include "common/text_scan.h"

namespace dvr {
namespace {

// Longest key and value a line can carry; a longer key names nothing and a
// longer value is cut.
constexpr size_t kMaxKeyLength = 19;
constexpr size_t kMaxValueLength = 511;
constexpr size_t kMaxPathLength = DVR_PATH_SIZE - 1;

enum class Key { kOther, kStatus, kFilePath, kTotalTime, kServerTime, kTime, kDvrPercent, kRepairPercent, kChannel };

Key KeyOf(std::string_view key) {
  static constexpr struct {
    std::string_view name;
    Key key;
  } kKeys[] = {
      {"Status", Key::kStatus},          {"File.Path", Key::kFilePath},       {"Download.TotalTime", Key::kTotalTime},
      {"Server.Time", Key::kServerTime}, {"Time", Key::kTime},                {"DVR.Percent", Key::kDvrPercent},
      {"Repair.Percent", Key::kRepairPercent}, {"Channel", Key::kChannel},
  };
  if (key.size() > kMaxKeyLength) return Key::kOther;
  for (const auto& entry : kKeys) {
    if (EqualsIgnoringCase(key, entry.name)) return entry.key;
  }
  return Key::kOther;
}

// What a "Status" value does to the result in each mode that reads it;
// kUnchanged keeps the result reached so far.
constexpr int kUnchanged = -1;
struct StatusWord {
  std::string_view name;
  int download;
  int repair;
  int fileMatch;
  bool endsText;  // nothing after this line is read
};
constexpr StatusWord kStatusWords[] = {
    {"no_record_data", kStatusNoRecordData, kStatusNoRecordData, kStatusNoRecordData, true},
    {"normal", kStatusNormal, kStatusNoRecordData, kUnchanged, false},
    {"error", kUnchanged, kStatusNormal, kUnchanged, false},
    {"hdd_no_size", kStatusDiskFull, kStatusDiskFull, kStatusDiskFull, false},
    {"download_first", kStatusDownloadFirst, kStatusDownloadFirst, kStatusDownloadFirst, false},
    {"download_switch_file", kStatusDownloadSwitchFile, kStatusDownloadSwitchFile, kStatusDownloadSwitchFile, false},
    {"download_end", kStatusDownloadEnd, kStatusDownloadEnd, kStatusDownloadEnd, false},
};

struct Line {
  std::string_view key;
  std::string_view value;
};

// Reads a line as "key=value": the key is everything before the first '=',
// the value everything after it up to a line feed. A line that starts with
// '=' has no key; a line without '=' is all key and has an empty value.
Line SplitLine(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == 0) return {};
  if (equals == std::string_view::npos) return {line, line.substr(line.size())};
  std::string_view value = line.substr(equals + 1);
  value = value.substr(0, std::min(value.find('\n'), kMaxValueLength));
  return {line.substr(0, equals), value};
}

// "year/month/day hour:minute:second"; day of week and milliseconds become 0.
std::optional<SYSTEMTIME> ParseDateTime(std::string_view value) {
  TextScanner scan(value);
  int32_t fields[6];
  static constexpr std::string_view kSeparators[6] = {"/", "/", " ", ":", ":", ""};
  for (int i = 0; i < 6; ++i) {
    if (!scan.Int(fields[i])) return std::nullopt;
    if (kSeparators[i] == " ") {
      scan.SkipSpaces();
    } else if (!kSeparators[i].empty() && !scan.Literal(kSeparators[i])) {
      return std::nullopt;
    }
  }
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(fields[0]);
  time.wMonth = static_cast<WORD>(fields[1]);
  time.wDay = static_cast<WORD>(fields[2]);
  time.wHour = static_cast<WORD>(fields[3]);
  time.wMinute = static_cast<WORD>(fields[4]);
  time.wSecond = static_cast<WORD>(fields[5]);
  return time;
}

void StoreDateTime(std::string_view value, SYSTEMTIME* field) {
  if (const auto time = ParseDateTime(value)) *field = *time;
}

void StoreDecimal(std::string_view value, int32_t* field) {
  TextScanner(value).Int(*field);
}

// One call's parse: the result reached so far and whether parsing stopped.
class StatusParser {
 public:
  StatusParser(int mode, void* target) : mode_(mode), target_(target) {}

  int result() const { return result_; }
  bool stopped() const { return stopped_; }

  void Apply(const Line& line) {
    const Key key = KeyOf(line.key);
    if (key == Key::kStatus && mode_ != kStatusEvent) {
      ApplyStatus(line.value);
      return;
    }
    switch (mode_) {
      case kStatusDownload:
        ApplyDownload(key, line.value, *static_cast<DvrDownloadStatus*>(target_));
        break;
      case kStatusRepair:
        if (key == Key::kRepairPercent) StoreDecimal(line.value, static_cast<int32_t*>(target_));
        break;
      case kStatusEvent:
        ApplyEvent(key, line.value, *static_cast<DvrEventNotice*>(target_));
        break;
      case kStatusFileMatch:
        if (key == Key::kFilePath) MatchFile(line.value, static_cast<char*>(target_));
        break;
    }
  }

 private:
  void ApplyStatus(std::string_view value) {
    for (const StatusWord& word : kStatusWords) {
      if (!EqualsIgnoringCase(value, word.name)) continue;
      const int code = mode_ == kStatusDownload ? word.download : mode_ == kStatusRepair ? word.repair : word.fileMatch;
      if (code != kUnchanged) result_ = code;
      stopped_ = word.endsText;
      return;
    }
  }

  void ApplyDownload(Key key, std::string_view value, DvrDownloadStatus& status) {
    switch (key) {
      case Key::kFilePath:
        if (result_ == kStatusDownloadFirst || result_ == kStatusDownloadSwitchFile) {
          const size_t length = std::min(value.size(), kMaxPathLength);
          std::memset(status.filePath, 0, sizeof status.filePath);
          value.copy(status.filePath, length);
        }
        break;
      case Key::kTotalTime:
        if (result_ == kStatusDownloadFirst) StoreDateTime(value, &status.totalTime);
        break;
      case Key::kServerTime:
        if (result_ == kStatusNormal) StoreDateTime(value, &status.serverTimeNormal);
        if (result_ == kStatusDownloadFirst) StoreDateTime(value, &status.serverTimeFirst);
        if (result_ == kStatusDownloadEnd) StoreDateTime(value, &status.serverTimeEnd);
        break;
      case Key::kDvrPercent:
        if (result_ == kStatusNormal) StoreDecimal(value, &status.devicePercent);
        break;
      default:
        break;
    }
  }

  static void ApplyEvent(Key key, std::string_view value, DvrEventNotice& notice) {
    if (key == Key::kTime || key == Key::kServerTime) {
      StoreDateTime(value, &notice.eventTime);
    } else if (key == Key::kChannel) {
      // The mask is written with a "0x" prefix; a value without it is mask 0.
      TextScanner scan(value);
      uint32_t mask = 0;
      if (scan.Literal("0x")) scan.Hex(mask);
      notice.channelMask = static_cast<uint16_t>(mask);
      notice.channelMaskPresent = 1;
    }
  }

  // The notice names the caller's file when the caller's path begins with the
  // notice's path; the caller's path then takes the notice's spelling.
  void MatchFile(std::string_view value, char* path) {
    const std::string_view current(path, strnlen(path, kMaxPathLength));
    if (!StartsWithIgnoringCase(current, value)) return;
    value.copy(path, value.size());
    path[value.size()] = '\0';
    result_ = kStatusFileMatched;
  }

  const int mode_;
  void* const target_;
  int result_ = kStatusNothing;
  bool stopped_ = false;
};

}  // namespace

int ParseStatusText(const char* text, char delimiter, int mode, void* target) {
  if (text == nullptr || text[0] == '\0' || target == nullptr || mode < kStatusDownload || mode > kStatusFileMatch) {
    return kStatusNothing;
  }
  StatusParser parser(mode, target);
  // Lines are separated by runs of the delimiter; empty lines do not exist.
  std::string_view rest(text);
  while (!rest.empty() && !parser.stopped()) {
    const size_t end = rest.find(delimiter);
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty()) parser.Apply(SplitLine(line));
  }
  if (mode == kStatusDownload) static_cast<DvrDownloadStatus*>(target)->status = static_cast<uint8_t>(parser.result());
  return parser.result();
}

}  // namespace dvr
