// What dvrview tells the person (or the script) running it. On a terminal,
// lines scroll above one status line that is redrawn in place; elsewhere the
// status comes as plain lines of its own; with --json every line is a JSON
// object with a "type".
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/src/core/host_event.h"
#include "host/src/report/json_text.h"

namespace dvrview {

// The state the status line shows.
struct StatusLine {
  double elapsedSeconds = 0;
  struct Session {
    int session = 0;
    double picturesPerSecond = 0;
    uint64_t pictures = 0;
  };
  std::vector<Session> sessions;
  std::optional<uint64_t> recordingBytes;  // while recording
};

// "1.2 MiB" and the like.
std::string ByteSize(uint64_t bytes);
// The status line's text (without the terminal's redrawing).
std::string StatusText(const StatusLine& status);

class Reporter {
 public:
  enum class Style { kTerminal, kPlain, kJson };
  // kJson when json, else kTerminal when out is a terminal, else kPlain.
  static Style StyleFor(bool json, FILE* out);

  Reporter(Style style, FILE* out, bool verbose);
  ~Reporter();
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  Style style() const { return style_; }

  // One line: people read text; JSON gets {"type":kind,"text":text,...fields}.
  void Say(std::string_view kind, std::string_view text, const JsonObject& fields = {});
  // Several lines for people (a record, a table); JSON gets json alone, with
  // its "type" added.
  void Block(std::string_view kind, const std::vector<std::string>& lines, const JsonObject& json);
  // A library's notification; the periodic information only when verbose.
  void Event(const HostEvent& event);
  // Redraws the status line (terminal), or prints it as a line (plain, JSON).
  void Status(const StatusLine& status);
  // Leaves the status line behind (terminal); nothing otherwise.
  void EndStatus();

 private:
  void ClearStatus();
  void Emit(std::string_view text);

  Style style_;
  FILE* out_;
  bool verbose_;
  std::string status_;  // the status line on the terminal now, or empty
};

}  // namespace dvrview
