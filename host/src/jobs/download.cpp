// Searching, starting, following and logging a download.
#include "host/src/jobs/download.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "dvr/engine.h"
#include "host/src/core/field_text.h"
#include "host/src/core/host_error.h"

namespace dvrview {

namespace {

// Status codes of the download status messages.
constexpr int kNoRecordData = 1;
constexpr int kNormal = 2;
constexpr int kFirst = 4;
constexpr int kSwitchFile = 5;
constexpr int kEnd = 6;
constexpr int kError = 7;

}  // namespace

std::vector<ListedRecording> ListDeviceRecordings(Host& host, const DeviceLogin& login) {
  LoginRequest request;
  request.device = login.device;
  request.user = login.user;
  request.password = login.password;
  request.recording = RecordingMode::kNever;
  // This session serves only to start the search. ReadSearchList below is given the login, not the
  // session number.
  const SessionInfo session = host.sessions().Login(request);
  DvrSearchStartWrite search{};
  // The fields not set here stay zero, so the start time is midnight on 1 January 2000.
  search.start.wYear = 2000;
  search.start.wMonth = 1;
  search.start.wDay = 1;
  const bool started = host.modules().onwatch.SetDeviceConfig(session.number, ONWATCH_WRITE_SEARCH_START, &search) == 1;
  // Logging out before started is looked at means a refused search also gives up its session.
  host.sessions().Logout(session.number);
  if (!started) throw HostError("the device refused to search its recordings");
  return ReadSearchList(host, login);
}

// Both filters hold together when both are given: with name "a" and channel 2, a recording "a" of
// channel 1 is passed over. The first fit in list order wins, and with neither filter that is the
// first entry.
ListedRecording ChooseRecording(const std::vector<ListedRecording>& list, const std::optional<std::string>& name,
                                std::optional<int> channel) {
  for (const ListedRecording& recording : list) {
    if (name && recording.name != *name) continue;
    if (channel && recording.channel != *channel) continue;
    return recording;
  }
  if (list.empty()) throw HostError("the device lists no recordings");
  // Here the list has entries and at least one filter was given, since otherwise the loop would
  // have returned. Name "a" with channel 2 reads "a" of channel 2; a channel alone drops the
  // leading space.
  std::string wanted = name ? "\"" + *name + "\"" : "";
  if (channel) wanted += (wanted.empty() ? "of channel " : " of channel ") + std::to_string(*channel);
  throw HostError("the device lists no recording " + wanted);
}

std::string DownloadFileBase(std::string_view recordingName) {
  std::string base;
  for (const char c : recordingName) {
    // Works byte by byte and keeps the length: "CH1 12:30" becomes "CH1_12_30", and a character of
    // two UTF-8 bytes becomes two underscores. Dots and path separators are replaced as well.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    base += plain ? c : '_';
  }
  return base.empty() ? "recording" : base;
}

// Everything that can be refused on this side is checked before the library is called. A
// constructor that throws runs no destructor, so PlaybackStop is called only for a download whose
// start was answered with 1.
Download::Download(Host& host, const DeviceLogin& login, const ListedRecording& recording,
                   const std::filesystem::path& folder, bool show)
    : host_(host), device_(login.device), recording_(recording) {
  // With an error code is_directory returns false instead of throwing, so a folder that is missing
  // and one that cannot be examined both end in this HostError.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) throw HostError("the download folder " + folder.string() + " does not exist");
  // The base holds no dot, so ".qiv" is the only extension; group() and Parts() rely on that when
  // they replace or drop it.
  target_ = std::filesystem::absolute(folder, error) / (DownloadFileBase(recording.name) + ".qiv");
  DvrEngineDownloadRequest request{};
  CopyTextField(request.address, login.device.host, "device address");
  request.httpPort = static_cast<uint16_t>(login.device.port);
  CopyTextField(request.userName, login.user, "user name");
  CopyTextField(request.recordingName, recording.name, "recording name");
  request.startTime = recording.start;
  CopyTextField(request.targetPath, target_.string(), "download path");
  request.show = show ? 1 : 0;
  // Last, so that no refusal above leaves it behind in the request.
  CopyTextField(request.password, login.password, "password");
  // The library reads its own view of the same 432 bytes.
  static_assert(sizeof(RewindorDownloadRequest) == sizeof(DvrEngineDownloadRequest));
  RewindorDownloadRequest forLibrary{};
  // The bytes are copied because reading one struct through a pointer to the other type would
  // break the aliasing rules; the assertion above keeps the two sizes equal.
  std::memcpy(&forLibrary, &request, sizeof forLibrary);
  std::memset(request.password, 0, sizeof request.password);
  host_.playback().Begin(REWINDOR_DOWNLOAD_INDEX, nullptr);
  const int answer = host_.modules().rewindor.PlaybackDLStart(host_.window(), &forLibrary, 0, 0);
  // Stands before the check of the answer, so that a refused start passes through it as well.
  std::memset(&forLibrary, 0, sizeof forLibrary);
  if (answer != 1) throw HostError("the download of " + recording.name + " did not start (" + std::to_string(answer) + ")");
  running_ = true;
  progress_.file = target_.string();
}

// running_ stays true once the start was accepted, also after Take has seen the end, so
// PlaybackStop is called for finished and failed downloads too.
Download::~Download() {
  if (running_) host_.modules().rewindor.PlaybackStop(REWINDOR_DOWNLOAD_INDEX, 1);
}

void Download::Fail(std::string why) {
  // The first ending stands: a failure after kDone, or a second failure, changes neither the state
  // nor the reason already given.
  if (finished()) return;
  progress_.state = DownloadState::kFailed;
  progress_.failure = std::move(why);
}

bool Download::Take(const HostEvent& event) {
  // A full disk arrives as an event kind of its own, so it is handled before the kind check and
  // leaves no code in statuses.
  if (event.kind == EventKind::kDiskFull) {
    Fail("the disk is full (the device's or this machine's)");
    return true;
  }
  if (event.kind != EventKind::kDownload) return false;
  // Recorded before the switch, so codes the switch does not know and codes that arrive after the
  // end are kept too.
  progress_.statuses.push_back(event.code);
  switch (event.code) {
    case kFirst:
    case kSwitchFile:
      // A message without a file name leaves the last known one in place. Only a switch counts a
      // part: kFirst followed by two kSwitchFile gives part 2.
      if (!event.file.empty()) progress_.file = event.file;
      if (event.code == kSwitchFile) ++progress_.part;
      break;
    case kNormal:
      // A status record the library still owns may already say more than
      // the message did; progress only grows.
      progress_.percent = std::max(progress_.percent, event.percent);
      break;
    case kEnd:
      progress_.percent = std::max(progress_.percent, event.percent);
      // An end message after a failure does not turn it into a success. The percent is not forced
      // to 100 either; it stays at the highest value reported.
      if (!finished()) progress_.state = DownloadState::kDone;
      break;
    case kNoRecordData: Fail("the device has no such recording, refused, or broke off"); break;
    case kError: Fail("the download failed"); break;
    default: break;
  }
  return true;
}

std::filesystem::path Download::group() const {
  std::filesystem::path group = target_;
  return group.replace_extension(".grp");
}

// Asks the disk, not progress_: for cam.qiv it tries cam.qiv, cam_1.qiv, cam_2.qiv and so on, and
// stops at the first that is missing or cannot be checked. A gap in the numbers therefore ends the
// list.
std::vector<std::filesystem::path> Download::Parts() const {
  std::vector<std::filesystem::path> parts;
  std::error_code error;
  const std::string base = (target_.parent_path() / target_.stem()).string();
  for (int k = 0;; ++k) {
    std::filesystem::path part = k == 0 ? target_ : std::filesystem::path(base + "_" + std::to_string(k) + ".qiv");
    if (!std::filesystem::exists(part, error)) break;
    parts.push_back(std::move(part));
  }
  return parts;
}

int32_t Download::Log() {
  if (!host_.libraries().hasDatabase()) return 0;
  DvrDownloadLogEntry entry{};
  host_.modules().platform.GetLocalTime(&entry.logTime);
  // The row carries two times: logTime is now, while startTime is when the recording itself began.
  entry.startTime = recording_.start;
  CopyTextField(entry.address, device_.host, "device address");
  CopyTextField(entry.hostName, device_.text(), "device name");
  CopyTextField(entry.filePath, target_.string(), "download path");
  const LedgerlyApi& ledgerly = host_.modules().ledgerly;
  ledgerly.DBAddRecord(DVR_LOG_DOWNLOAD, &entry);
  // The row just added has the highest ID of its table.
  int32_t id = 0;
  // If the query yields no row or the ID cannot be read, id stays 0, the same answer as without a
  // log database.
  if (ledgerly.DBOpenTable("SELECT MAX(ID) AS ID FROM downloadlog") >= 1) ledgerly.DBGetIntItem("ID", &id);
  ledgerly.DBCloseTable();
  return id;
}

}  // namespace dvrview
