// The live engine's sessions and device operations.
#include "engine/src/live/live_engine.h"

#include <climits>
#include <cstring>
#include <string>

#include "dvr/onwatch.h"
#include "engine/src/live/connect_facts.h"
#include "engine/src/live/live_engine_table.h"
#include "engine/src/media/pixel_formats.h"
#include "engine/src/util/bounded_text.h"
#include "engine/src/util/device_answer.h"

namespace dvrengine {

namespace {

// Carries out the host's operations on numbered sessions and on the devices behind them. Connect
// asks the device for its facts and puts a session in a slot; StartStream starts its receiving
// thread; the control operations look the session up and send a request on its connection. Find
// lends a shared reference, while Take empties the slot, so whoever takes a session must stop or
// retire it. A session's own callback thread cannot join itself, which is why Retire parks such
// sessions until the engine is destroyed.
constexpr size_t kFactsLimit = 64 * 1024;
constexpr size_t kCredentialsLimit = 1024;
constexpr size_t kUrlLimit = 1024 * 1024;

bool ValidNumber(int n) { return n >= 1 && n <= LiveEngine::kSessions; }

// A refusal in the device framing ("-1 ...", "401 ...") or an HTTP 401.
bool IsRefusal(const HttpResult& result, std::string_view body) {
  if (result.status == 401) return true;
  // Leading line feeds are skipped, so "\n-1 error" is judged by its line "-1 error".
  size_t start = body.find_first_not_of('\n');
  if (start == std::string_view::npos) return false;
  // If no line feed follows, find gives npos; the length is then still larger than what remains,
  // and substr cuts it to the end of the body.
  std::string_view first = body.substr(start, body.find('\n', start) - start);
  return first.starts_with('-') || first.starts_with("401");
}

}  // namespace

LiveEngine::LiveEngine() : handle_{{&kLiveEngineTable}, this} {}

// The slots go first, then the retired sessions. Both end in Stop, which joins the receiving
// thread, so this must run on a thread that is not a session's own.
LiveEngine::~LiveEngine() {
  for (int n = 1; n <= kSessions; ++n) {
    if (std::shared_ptr<LiveSession> session = Take(n)) session->Stop();
  }
  std::vector<std::shared_ptr<LiveSession>> retired;
  {
    std::lock_guard lock(retiredMutex_);
    retired.swap(retired_);
  }
  for (auto& session : retired) session->Stop();
}

LiveEngine* LiveEngine::From(DvrLiveEngine* com) {
  if (com == nullptr || com->vtbl != &kLiveEngineTable) return nullptr;
  // The cast holds because com is the first member of Handle. Comparing the table address
  // beforehand keeps a foreign object from being read as a Handle.
  return reinterpret_cast<Handle*>(com)->owner;
}

// The returned reference keeps the session alive for the caller even if another thread disconnects
// the number meanwhile.
std::shared_ptr<LiveSession> LiveEngine::Find(int number) {
  if (!ValidNumber(number)) return nullptr;
  Slot& slot = slots_[static_cast<size_t>(number - 1)];
  std::lock_guard lock(slot.mutex);
  return slot.session;
}

std::shared_ptr<LiveSession> LiveEngine::Take(int number) {
  if (!ValidNumber(number)) return nullptr;
  Slot& slot = slots_[static_cast<size_t>(number - 1)];
  std::lock_guard lock(slot.mutex);
  // Moving from a shared_ptr leaves it null, so of two threads racing for one number only one gets
  // the session to stop.
  return std::move(slot.session);
}

// Only asks the thread to end. Keeping the reference here matters: if the last one went on the
// session's own thread, its destructor could not join, and destroying a joinable std::thread
// terminates the process.
void LiveEngine::Retire(std::shared_ptr<LiveSession> session) {
  session->control().RequestStop();
  std::lock_guard lock(retiredMutex_);
  retired_.push_back(std::move(session));
}

int LiveEngine::FreeNumber() {
  for (int n = 1; n <= kSessions; ++n) {
    Slot& slot = slots_[static_cast<size_t>(n - 1)];
    std::lock_guard lock(slot.mutex);
    if (!slot.session) return n;
  }
  return 0;
}

int LiveEngine::RegisterCallbacks(const DvrLiveCallbacks* callbacks) {
  if (callbacks == nullptr) return 0;
  callbacks_.Set(*callbacks);
  return 1;
}

int LiveEngine::Connect(int* session, void* connectBlock, int size) {
  // The size is checked before the block is touched, since a shorter block would be read and
  // written past its end.
  if (session == nullptr || connectBlock == nullptr || size < static_cast<int>(sizeof(DvrConnectBlock))) return 0;
  auto& block = *static_cast<DvrConnectBlock*>(connectBlock);
  SessionSetup setup;
  setup.address = std::string(FieldText(block.address));
  setup.port = block.httpPort;
  setup.credentials = {std::string(FieldText(block.userName)), std::string(FieldText(block.password))};
  setup.channel = block.connectOption1;
  setup.statusOnly = block.statusOnly != 0;
  setup.audioWanted = block.audioWanted == 1;
  // An unknown format is replaced in the host's block too, so the host can see which format its
  // pictures will have.
  if (!PixelFormatOf(block.pixelFormat)) block.pixelFormat = DVR_PIXEL_BGR24;
  setup.pixelFormat = block.pixelFormat;
  if (setup.address.empty() || setup.port == 0) return DVR_ENGINE_UNREACHABLE;

  // A number from 1 to 16 is kept even when it is in use; anything else takes the lowest free one.
  // Passing 0 while 1 and 2 are taken gives 3.
  const int number = ValidNumber(*session) ? *session : FreeNumber();
  if (number == 0) return 0;
  // A number connected again replaces what it was, joined before anything new starts.
  if (std::shared_ptr<LiveSession> old = Take(number)) {
    // The slot is already empty here, so if the device cannot be reached below, the number is left
    // without a session.
    if (old->OnOwnThread()) Retire(std::move(old));
    else old->Stop();
  }
  setup.number = number;

  const Timeouts timeouts = options_.timeouts();
  auto requests = std::make_unique<RequestLine>();
  std::string body;
  HttpResult result = requests->GetText(setup.BaseUrl() + std::string(kConnectFactsPath), setup.credentials,
                                               body, kFactsLimit, timeouts);
  if (result.outcome == HttpResult::kFailed) return DVR_ENGINE_UNREACHABLE;
  if (result.outcome == HttpResult::kTooLarge) return DVR_ENGINE_BAD_ANSWER;
  std::optional<ConnectFacts> facts = ParseConnectFacts(body);
  // Only a body that yields no facts is examined for a refusal, which tells wrong credentials
  // apart from an unreadable answer.
  if (!facts) return IsRefusal(result, body) ? DVR_ENGINE_REFUSED : DVR_ENGINE_BAD_ANSWER;
  // Channel 4 passes on a device with four channels, channel 5 does not.
  if (setup.channel > facts->channels) return DVR_ENGINE_NO_CHANNEL;


  setup.facts = *facts;
  auto live = std::make_shared<LiveSession>(std::move(setup), options_, callbacks_, std::move(requests));
  // Filled from the local facts because setup was moved into the session just above.
  FillConnectBlock(*facts, block);
  {
    Slot& slot = slots_[static_cast<size_t>(number - 1)];
    std::lock_guard lock(slot.mutex);
    slot.session = std::move(live);
  }
  *session = number;
  return 1;
}

int LiveEngine::StartStream(int session) {
  std::shared_ptr<LiveSession> live = Find(session);
  return live && live->Start() ? 1 : 0;
}

int LiveEngine::Disconnect(int session) {
  std::shared_ptr<LiveSession> live = Take(session);
  if (!live) return 1;  // never connected, or already gone: nothing to do
  // From the session's own callback the thread cannot be joined here; it
  // ends after the callback returns and is joined by destroy.
  if (live->OnOwnThread()) Retire(std::move(live));
  else live->Stop();
  return 1;
}

int LiveEngine::SwitchDisplay(int session, int displayMode) {
  std::shared_ptr<LiveSession> live = Find(session);
  if (!live) return 0;
  live->control().SetDisplayMode(displayMode);
  return 1;
}

int LiveEngine::SelectionMask(int mask) {
  const Timeouts timeouts = options_.timeouts();
  bool allDone = true;
  for (int n = 1; n <= kSessions; ++n) {
    std::shared_ptr<LiveSession> live = Find(n);
    if (!live) continue;
    // Bit n - 1 belongs to session n: mask 5 selects sessions 1 and 3, and the other connected
    // sessions are sent 0. The unsigned cast keeps the shift free of sign bits.
    const int selected = (static_cast<unsigned>(mask) >> (n - 1)) & 1u;
    const std::string url = live->setup().BaseUrl() + "/cgi-bin/user/Control.cgi?action=set&code=" +
                            std::to_string(DVR_CONTROL_EXTRA_OPTION_MASK) + "&value=" + std::to_string(selected);
    // The command stands left of && so that it is still sent after an earlier session has failed.
    allDone = DeviceCommandDone(live->requests(), url, live->setup().credentials, timeouts) && allDone;
  }
  return allDone ? 1 : 0;
}

int LiveEngine::Control(int session, int code, int value) {
  // 0 is no session number, so here it can stand for all connected sessions.
  if (code == DVR_CONTROL_EXTRA_OPTION_MASK && session == 0) return SelectionMask(value);
  std::shared_ptr<LiveSession> live = Find(session);
  if (!live) return 0;
  if (code == DVR_CONTROL_DVR_VIEW && (value < 0 || value > live->setup().facts.channels)) return 0;
  const std::string url = live->setup().BaseUrl() + "/cgi-bin/user/Control.cgi?action=set&code=" +
                          std::to_string(code) + "&value=" + std::to_string(value);
  // The running session changes its channel only after the device has accepted the command.
  if (!DeviceCommandDone(live->requests(), url, live->setup().credentials, options_.timeouts())) return 0;
  // The DVR view changes the channel the running session shows, on the same connection.
  if (code == DVR_CONTROL_DVR_VIEW) live->control().SetChannel(value);
  return 1;
}

int LiveEngine::CameraCommand(int session, const void* commandBlock) {
  std::shared_ptr<LiveSession> live = Find(session);
  if (!live || commandBlock == nullptr) return 0;
  uint32_t words[4];
  // Reads 16 bytes, which the caller's block must hold; memcpy makes no demand on its alignment.
  std::memcpy(words, commandBlock, sizeof words);
  const std::string url = live->setup().BaseUrl() + "/cgi-bin/user/PTZ.cgi?action=command&target=" +
                          std::to_string(words[0]) + "&flags=" + std::to_string(words[1]) +
                          "&command=" + std::to_string(words[2]) + "&value=" + std::to_string(words[3]);
  return DeviceCommandDone(live->requests(), url, live->setup().credentials, options_.timeouts()) ? 1 : 0;
}

int LiveEngine::DeviceProperty(int session, int key, void* record) {
  std::shared_ptr<LiveSession> live = Find(session);
  if (!live || record == nullptr || key != DVR_DEVICE_PROPERTY_KEY) return 0;
  const auto* bytes = static_cast<const uint8_t*>(record);
  // Low byte first: the bytes 0x34, 0x12 give 0x1234, sent as 4660.
  const unsigned value = bytes[0] | (unsigned{bytes[1]} << 8);
  const std::string url = live->setup().BaseUrl() + "/cgi-bin/user/Control.cgi?action=property&key=" +
                          std::to_string(key) + "&value=" + std::to_string(value);
  return DeviceCommandDone(live->requests(), url, live->setup().credentials, options_.timeouts()) ? 1 : 0;
}

int LiveEngine::CgiRequest(int session, const char* credentials, const char* url, char* buffer, int* length) {
  if (buffer == nullptr || length == nullptr || *length < 0) return 0;
  // Taken before the length is zeroed, as the same variable brings the buffer size in and takes
  // the received count out. Requests that end early thus report 0.
  const size_t capacity = static_cast<size_t>(*length);
  *length = 0;
  std::string urlText, credentialsText;
  if (!BoundedCString(url, kUrlLimit, urlText)) return 0;
  if (credentials != nullptr && !BoundedCString(credentials, kCredentialsLimit, credentialsText)) return 0;
  const Credentials split = SplitCredentials(credentialsText);
  std::shared_ptr<LiveSession> live = Find(session);
  // A number without a session is still served, on a connection such requests share. Otherwise
  // live holds the session, and with it the line, until the request is over.
  RequestLine& line = live ? live->requests() : sessionless_;
  HttpResult result = line.Get(urlText, split, std::span<char>(buffer, capacity), options_.timeouts());
  *length = static_cast<int>(result.received);
  return result.outcome == HttpResult::kAnswered ? 1 : 0;
}

int LiveEngine::BroadcastSearch(void* hostValue1, void* hostValue2) {
  if (hostValue2 == nullptr) return 0;
  int& count = *static_cast<int*>(hostValue2);
  const int capacity = count;
  // A null array is accepted with capacity 0, which asks for the count alone.
  if (capacity < 0 || (capacity > 0 && hostValue1 == nullptr)) return 0;
  const std::vector<DiscoveryTarget> targets = options_.discoveryTargets();
  if (targets.empty()) return 0;
  auto found = SearchDevices(targets, std::chrono::milliseconds(options_.timeouts().requestMs));
  if (!found) return 0;
  auto* devices = static_cast<DvrDiscoveredDevice*>(hostValue1);
  for (size_t i = 0; i < found->size() && i < static_cast<size_t>(capacity); ++i) {
    DvrDiscoveredDevice device{};
    CopyToField(device.address, (*found)[i].address);
    device.port = (*found)[i].port;
    device.deviceType = (*found)[i].deviceType;
    CopyToField(device.name, (*found)[i].name);
    devices[i] = device;
  }
  // Reports how many were found, not how many were copied: with room for 4 and 6 found, 4 entries
  // are written and the count is 6.
  count = static_cast<int>(std::min<size_t>(found->size(), INT_MAX));
  return 1;
}

bool LiveEngine::Stats(int session, DvrEngineSessionStats* stats) {
  std::shared_ptr<LiveSession> live = Find(session);
  if (!live || stats == nullptr) return false;
  *stats = live->Stats();
  return true;
}

}  // namespace dvrengine
