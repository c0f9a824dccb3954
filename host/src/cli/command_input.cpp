// Reading keys and command lines without blocking.
#include "host/src/cli/command_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace dvrview {

// Turns input bytes into commands without waiting. Next first lets Read move whatever is ready
// into pending_, then takes one command off its front: a key on a terminal, otherwise a line. The
// constructor switches a terminal to unbuffered, unechoed keys, and restore_ is set only if that
// worked, so the destructor puts back only settings that were saved and changed.
CommandInput::CommandInput(int fd) : fd_(fd), terminal_(isatty(fd) == 1) {
  if (!terminal_) return;
  if (tcgetattr(fd_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  restore_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
}

CommandInput::~CommandInput() {
  if (restore_) tcsetattr(fd_, TCSANOW, &saved_);
}

const char* CommandInput::KeyHelp() {
  return "keys: space pause/resume, . step, , back, f fast, r reverse, p play, "
         "left/right seek -/+10 s, n next file, b previous file, 0 restart, s snapshot, q quit";
}

void CommandInput::Read() {
  if (ended_) return;
  pollfd ready{fd_, POLLIN, 0};
  // A closed pipe may report only POLLHUP; the read must still happen then, since its 0 is what
  // sets ended_.
  while (poll(&ready, 1, 0) > 0 && (ready.revents & (POLLIN | POLLHUP)) != 0) {
    char buffer[256];
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      pending_.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // The end of a pipe or file; a terminal in this mode reads 0 when no key is there.
    if (!terminal_) ended_ = true;
    break;
  }
}

// Needs at least one byte in keys. An unknown key still counts as one byte used, so Next drops it
// and goes on.
std::optional<std::string> CommandInput::WordForKey(const std::string& keys, size_t& used) {
  used = 1;
  // The arrow keys send escape sequences.
  if (keys.compare(0, 3, "\033[C") == 0 || keys.compare(0, 3, "\033[D") == 0) {
    used = 3;
    return keys[2] == 'C' ? "seek +10" : "seek -10";
  }
  switch (keys[0]) {
    case ' ': return "pause";
    case '.': return "step";
    case ',': return "back";
    case 'f': return "fast";
    case 'r': return "reverse";
    case 'p': return "play";
    case 'n': return "next";
    case 'b': return "previous";
    case '0': return "restart";
    case 's': return "snapshot";
    case 'q': return "quit";
    default: return std::nullopt;
  }
}

std::optional<std::string> CommandInput::Next() {
  Read();
  if (terminal_) {
    while (!pending_.empty()) {
      // An escape sequence may still be arriving.
      if (pending_[0] == '\033' && pending_.size() < 3) return std::nullopt;
      size_t used = 1;
      std::optional<std::string> word = WordForKey(pending_, used);
      pending_.erase(0, used);
      if (word) return word;
    }
    return std::nullopt;
  }
  for (;;) {
    size_t end = pending_.find('\n');
    if (end == std::string::npos) {
      // A last line without its newline counts once the input has ended.
      if (!ended_ || pending_.empty()) return std::nullopt;
      end = pending_.size();
      pending_ += '\n';
    }
    // For "play\r\nquit\n" end is 5: the line is "play\r", "quit\n" stays for the next call, and
    // the carriage return is dropped below.
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The npos test must come first, as it keeps the index on its right within the line.
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    return line;
  }
}

}  // namespace dvrview
