// dvrsim's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dvrsim {

struct Options {
  int port = 8080;
  std::string bind = "127.0.0.1";
  int type = 39;
  std::string profile;    // a profile file; empty: the built-in profile of the type
  int channels = 0;       // 0: the profile's
  int width = 0, height = 0;
  int fps = 0;
  std::string user = "admin";
  std::string password;   // empty: a random one, printed at start
  std::string state;      // empty: nothing kept across restarts
  std::string disk;       // the recordings' folder; empty: a new one, removed at exit
  std::string adminUser = "simadmin";
  std::string adminPassword;  // empty: a random one, printed at start
  int threads = 96;
  bool help = false;
};

// The options of argv; nothing, with a reason in error, for a command line
// that is not right.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

std::string HelpText();

}  // namespace dvrsim
