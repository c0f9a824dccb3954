// Printing lines, blocks and the status line.
#include "host/src/report/reporter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cinttypes>

#include "host/src/report/printable.h"

namespace dvrview {

namespace {

// Columns of the terminal, so that the status line never wraps (a wrapped
// line cannot be redrawn in place).
size_t TerminalColumns(FILE* out) {
  winsize size{};
  // One column is left free. Requiring more than one column keeps the result above zero; 79 serves
  // when the size cannot be read or is not filled in.
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1;
  return 79;
}

}  // namespace

std::string ByteSize(uint64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%" PRIu64 " B", bytes);
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KiB", double(bytes) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1024 * 1024));
  }
  return text;
}

std::string StatusText(const StatusLine& status) {
  char text[64];
  const auto seconds = static_cast<unsigned>(status.elapsedSeconds);
  // Minutes are not carried into hours, so 3725 seconds reads 62:05. The cast above has already
  // dropped the fraction of a second.
  std::snprintf(text, sizeof text, "%02u:%02u", seconds / 60, seconds % 60);
  std::string line = text;
  for (const StatusLine::Session& session : status.sessions) {
    std::snprintf(text, sizeof text, "  s%d %.1f/s (%" PRIu64 ")", session.session, session.picturesPerSecond,
                  session.pictures);
    line += text;
  }
  if (status.recordingBytes) line += "  rec " + ByteSize(*status.recordingBytes);
  return line;
}

Reporter::Style Reporter::StyleFor(bool json, FILE* out) {
  if (json) return Style::kJson;
  return isatty(fileno(out)) ? Style::kTerminal : Style::kPlain;
}

Reporter::Reporter(Style style, FILE* out, bool verbose) : style_(style), out_(out), verbose_(verbose) {}

Reporter::~Reporter() { EndStatus(); }

// Returns to the first column and erases to the end of the line. status_ keeps its text, because
// Emit needs it to redraw the line afterwards.
void Reporter::ClearStatus() {
  if (status_.empty()) return;
  std::fputs("\r\033[K", out_);
}

// Erases the status line, writes the text with its newline where it stood, then draws the status
// again below. When status_ is empty, only the text is written.
void Reporter::Emit(std::string_view text) {
  ClearStatus();
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fputc('\n', out_);
  if (!status_.empty()) std::fputs(status_.c_str(), out_);
  std::fflush(out_);
}

void Reporter::Say(std::string_view kind, std::string_view text, const JsonObject& fields) {
  if (style_ != Style::kJson) {
    // Only the text styles need Printable; in the JSON style, JsonString does the escaping.
    Emit(Printable(text));
    return;
  }
  JsonObject line;
  line.Add("type", kind).Add("text", text);
  std::string json = line.Text();
  // Inserts the extra members before the closing brace, so {"type":"step","text":"a"} gains
  // ,"step":"b" at its end. The empty check avoids a dangling comma.
  if (!fields.empty()) json.insert(json.size() - 1, "," + fields.members());
  Emit(json);
}

void Reporter::Block(std::string_view kind, const std::vector<std::string>& lines, const JsonObject& json) {
  if (style_ != Style::kJson) {
    for (const std::string& line : lines) Emit(Printable(line));
    return;
  }
  std::string text = JsonObject().Add("type", kind).Text();
  if (!json.empty()) text.insert(text.size() - 1, "," + json.members());
  Emit(text);
}

void Reporter::Event(const HostEvent& event) {
  if (event.periodic() && !verbose_) return;
  JsonObject fields;
  fields.Add("kind", EventKindName(event.kind)).Add("session", event.session).Add("postedMs", uint64_t{event.postedMs});
  Say("message", event.text, fields);
}

void Reporter::Status(const StatusLine& status) {
  const std::string text = StatusText(status);
  switch (style_) {
    case Style::kTerminal:
      // Must come before status_ is replaced, since it decides by the old text whether there is a
      // line to erase.
      ClearStatus();
      // Keeps the shortened text, so a later Emit redraws a line that still fits.
      status_ = text.substr(0, TerminalColumns(out_));
      std::fputs(status_.c_str(), out_);
      std::fflush(out_);
      break;
    case Style::kPlain:
      // Leaves status_ empty, as the JSON branch does, so ClearStatus and EndStatus have no effect
      // in these styles.
      Emit(text);
      break;
    case Style::kJson: {
      std::string sessions = "[";
      for (const StatusLine::Session& session : status.sessions) {
        if (sessions.size() > 1) sessions += ",";
        sessions += JsonObject()
                        .Add("session", session.session)
                        .Add("picturesPerSecond", session.picturesPerSecond)
                        .Add("pictures", session.pictures)
                        .Text();
      }
      JsonObject line;
      line.Add("type", "progress").Add("elapsedSeconds", status.elapsedSeconds).AddRaw("sessions", sessions + "]");
      if (status.recordingBytes) line.Add("recordingBytes", *status.recordingBytes);
      Emit(line.Text());
      break;
    }
  }
}

// The newline keeps the last status on screen and moves below it. Clearing status_ stops later
// lines from redrawing it and makes a repeated call, such as the destructor's, do nothing.
void Reporter::EndStatus() {
  if (status_.empty()) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  status_.clear();
}

}  // namespace dvrview
