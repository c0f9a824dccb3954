// Interprets a device's answer to one CGI request: checks its framing and,
// for requests that read something, hands the data lines to the record
// parser of the answer's kind (the CGI, its action, the configuration
// category, the PTZ query). A requester that knows what it asked for names
// the kind itself; the kind is read from the request URL only where nothing
// else tells it.
//
// One parser object serves one answer (or the two answers of the two-step
// user list read); it keeps only the PTZ query kind of the answer at hand.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace onwatch {

enum CgiKind : int {
  kCgiConfig = 0,
  kCgiPwdGrp = 1,
  kCgiParam = 2,
  kCgiIpcam = 3,
  kCgiUserInfo = 4,
  kCgiSerial = 5,
  kCgiFirmware = 6,
  kCgiSystem = 7,
  kCgiTime = 8,
  kCgiNetworkBk = 9,
  kCgiFactory = 10,
  kCgiPtz = 11,
  kCgiPreset = 12,
  kCgiCruise = 13,
  kCgiLogin = 14,
  kCgiLog = 15,
  kCgiImage = 16,
  kCgiMachine = 17,
  kCgiDdnsImage = 18,
};

enum ActionKind : int { kActionNone = 0, kActionGet = 2, kActionCheckIp = 9 };
enum PtzQueryKind : int { kPtzNone = 0, kPtzLimits = 1, kPtzLocation = 2, kPtzPresetList = 3 };

// What an answer is, and so which record parser reads it.
struct AnswerKind {
  int cgiKind = kCgiConfig;
  int category = 0;  // of a Config.cgi answer
  int actionKind = kActionNone;
  int ptzQueryKind = kPtzNone;

  static constexpr AnswerKind Config(int category) { return {kCgiConfig, category, kActionNone, kPtzNone}; }
  static constexpr AnswerKind Cgi(int cgiKind, int actionKind = kActionNone, int ptzQueryKind = kPtzNone) {
    return {cgiKind, 0, actionKind, ptzQueryKind};
  }
};

class CgiResponseParser {
 public:
  int Ready() const { return 1; }

  // An answer of a known kind. body: the bytes received; record: the caller's
  // record for the request, or nullptr for writes and commands (then only the
  // framing counts). Returns the record parser's result: 1 when the answer
  // was accepted, otherwise a result below 1.
  int ParseAnswer(const AnswerKind& kind, std::string_view body, void* record, bool clearFirst);

  // The same for an answer whose kind only its request URL tells (the full
  // URL); 0 for a URL that names nothing known.
  int ParseResponse(std::string_view url, std::string_view body, void* record, bool clearFirst);
  // The kind the path of a request URL names, if any.
  static std::optional<AnswerKind> KindOfUrl(std::string_view url);

  static int GetUrlPart(std::string_view path, std::string_view key, std::string& destination, size_t& position);

  // Category 0..14 into its record.
  int ParseConfigResponse(int category, std::string_view body, void* record, bool clearFirst);
  // The other CGIs.
  int ParseCgiResponse(int cgiKind, int actionKind, std::string_view body, void* record, bool clearFirst);
  int ptzQueryKind() const { return ptzQueryKind_; }

  // The name tables.
  struct Name {
    int kind;
    std::string_view text;
  };
  static std::span<const Name> CgiNames();
  static std::span<const Name> ActionNames();
  static std::span<const Name> CategoryNames();

 private:
  int ptzQueryKind_ = kPtzNone;
};

}  // namespace onwatch
