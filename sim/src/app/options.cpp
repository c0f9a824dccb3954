/*
 * Turns the command line into an Options value, or into one message saying why it cannot.
 * ParseOptions walks the arguments in pairs of name and value, with --help standing alone, and
 * overwrites the defaults in Options, so the last use of a repeated option wins. The first mistake
 * ends the walk: error is filled in and no options come back, so a caller never sees a half-read
 * set. Only form and range are judged here; whether a profile can be read or a type is known is
 * found out later, when the device is started.
 */
#include "sim/src/app/options.h"

#include <cstdio>

#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

// width and height are written only on success, so a bad size leaves the fields as they were.
bool ReadSize(const std::string& text, int& width, int& height) {
  unsigned w = 0, h = 0;
  char extra = 0;
  // The trailing %c catches leftovers: "704x576" converts two items and passes, "704x576p"
  // converts three and "704" only one, and both fail.
  if (std::sscanf(text.c_str(), "%ux%u%c", &w, &h, &extra) != 2) return false;
  // 704 is 44 times 16 and passes, while 700 leaves a remainder of 12 and is refused.
  if (w < 16 || h < 16 || w > 4096 || h > 4096 || w % 16 != 0 || h % 16 != 0) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

// The ranges and defaults are typed out by hand, so a change to a limit in ParseOptions or to a
// default in Options has to be made here too.
std::string HelpText() {
  return R"(dvrsim: a simulated DVR or IP camera on this machine, for the viewer's tests.

Usage: dvrsim [options]

  --port N              HTTP port (default 8080; 0 picks a free port). The first
                        line printed is "listening on ADDRESS:PORT". Broadcast
                        searches are answered on the same UDP port.
  --bind ADDRESS        address to listen on (default 127.0.0.1)
  --type T              device type: 2 (camera), 35 (PTZ camera with the extra
                        option), 31, 39 or 40 (DVRs of 4, 16 and 8 channels) have
                        profiles of their own; another camera or DVR type takes
                        the camera's or the 16-channel DVR's (default 39)
  --profile FILE        the device's profile: Device.* facts and its settings as
                        key=value lines (default: the built-in one of --type)
  --channels N          video channels of a DVR, 1..16 (default: the profile's)
  --size WxH            picture size, multiples of 16 (default: the profile's, 704x576)
  --fps F               pictures a second, 1..60 (default: the profile's, 25)
  --user U              a supervisor account the device has (default admin)
  --password P          its password (default: a random one, printed at start)
  --state FILE          keeps what is written to the device in FILE across restarts
  --disk DIR            the device's disk: its recordings, made there when first
                        fetched (default: a new folder under /tmp, removed at exit)
  --admin-user U        user of the /admin/ fault-injection path (default simadmin)
  --admin-password P    its password (default: a random one, printed at start)
  --threads N           connections served at once, 8..1024 (default 96); each live
                        stream holds one
  --help                this text

It runs until SIGINT or SIGTERM and then exits with 0.
)";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Handled before the check for a value because it takes none. The walk goes on, so a mistake
    // later on the line is still reported instead of the help.
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    // A last argument has no value after it: "--port" gives "--port needs a value", while "foo"
    // gives "unknown argument foo".
    if (i + 1 >= args.size()) {
      error = name.starts_with("--") ? name + " needs a value" : "unknown argument " + name;
      return std::nullopt;
    }
    // The next argument is taken as the value whatever it looks like, even when it begins with
    // "--".
    const std::string& value = args[++i];
    // On failure the field keeps its value and error names the range: "--fps 61" gives "--fps must
    // be 1..60".
    auto number = [&](int& field, int low, int high) {
      std::optional<int> v = ParseIntIn(value, low, high);
      if (v) field = *v;
      else error = name + " must be " + std::to_string(low) + ".." + std::to_string(high);
      return v.has_value();
    };
    bool ok = true;
    if (name == "--port") ok = number(options.port, 0, 65535);
    else if (name == "--bind") options.bind = value;
    else if (name == "--type") ok = number(options.type, 1, 40);
    else if (name == "--profile") options.profile = value;
    else if (name == "--channels") ok = number(options.channels, 1, 16);
    else if (name == "--size") {
      ok = ReadSize(value, options.width, options.height);
      if (!ok) error = "--size must be WxH, multiples of 16 from 16 to 4096";
    } else if (name == "--fps") ok = number(options.fps, 1, 60);
    else if (name == "--user") options.user = value;
    else if (name == "--password") options.password = value;
    else if (name == "--state") options.state = value;
    else if (name == "--disk") options.disk = value;
    else if (name == "--admin-user") options.adminUser = value;
    else if (name == "--admin-password") options.adminPassword = value;
    else if (name == "--threads") ok = number(options.threads, 8, 1024);
    else {
      error = "unknown option " + name;
      return std::nullopt;
    }
    // The branch that failed has already filled in error.
    if (!ok) return std::nullopt;
  }
  // Checked after the loop, so it covers an explicit empty value such as --user "". Empty
  // passwords are let through, because Run replaces them with random ones.
  if (options.user.empty() || options.adminUser.empty()) {
    error = "--user and --admin-user cannot be empty";
    return std::nullopt;
  }
  return options;
}

}  // namespace dvrsim
