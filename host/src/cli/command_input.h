// What the person (or a script) tells a running player on standard input:
// on a terminal single keys, read without waiting for Enter and without
// echo, each turned into its command word; otherwise one command a line.
// Reading never blocks: the player asks between pumps of its messages.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

namespace dvrview {

class CommandInput {
 public:
  explicit CommandInput(int fd);
  ~CommandInput();  // gives the terminal its settings back
  CommandInput(const CommandInput&) = delete;
  CommandInput& operator=(const CommandInput&) = delete;

  bool terminal() const { return terminal_; }
  // The next command if one has come, without waiting.
  std::optional<std::string> Next();
  // True once the input has ended (never on a terminal).
  bool ended() const { return ended_ && pending_.find('\n') == std::string::npos; }

  // The keys of a terminal and what they mean, for the help line.
  static const char* KeyHelp();

 private:
  void Read();
  static std::optional<std::string> WordForKey(const std::string& keys, size_t& used);

  int fd_;
  bool terminal_ = false;
  bool ended_ = false;
  bool restore_ = false;
  termios saved_{};
  std::string pending_;  // bytes read and not yet used
};

}  // namespace dvrview
