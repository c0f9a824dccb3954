/*
 * Turns a device's state into lines of key=value text and back, and moves that text to and from
 * disk. StateText writes the lines, and ApplyStateText cuts a text into lines again and hands each
 * to ApplyLine, which picks the part of the state by key. The two sides must agree on keys,
 * separators and field order, so a change to one needs the same change in the other. SaveStateFile
 * and LoadStateFile wrap them with the file handling.
 */
#include "sim/src/device/state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <vector>

#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

// Starts with '#', so once ApplyStateText has checked it, the line loop passes over it as a
// comment.
constexpr std::string_view kFirstLine = "# dvrsim state 1";

// Cuts the text into at most `count` fields: "a,b,c" with count 2 gives "a" and "b,c". Too few
// separators give fewer fields, which callers must check for; an empty text gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view text, char separator, size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    size_t end = text.find(separator);
    if (end == std::string_view::npos) break;
    fields.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  fields.push_back(text);  // the last field keeps any further separators
  return fields;
}

std::string Position(const PtzPosition& p) {
  return std::to_string(p.pan) + "," + std::to_string(p.tilt) + "," + std::to_string(p.zoom) + "," +
         std::to_string(p.focus);
}

// Fills the whole of `out` or answers false, which also happens when there are too few fields.
// Fields beyond out.size() are ignored, which lets Preset pass its name along. On failure `out`
// may be partly written, so callers use it only after true.
bool Ints(std::span<const std::string_view> fields, std::span<int> out) {
  for (size_t i = 0; i < out.size(); ++i) {
    std::optional<int64_t> v = i < fields.size() ? ParseInt(fields[i]) : std::nullopt;
    if (!v) return false;
    out[i] = static_cast<int>(*v);
  }
  return true;
}

// Applies one line to the state. False means an unknown key or a value that cannot be read, and
// makes ApplyStateText stop the whole load.
bool ApplyLine(std::string_view key, std::string_view value, DeviceState& state) {
  if (key.starts_with("Setting.")) {
    // 8 is the length of "Setting."; the rest is the setting's own key, dots included.
    std::string_view name = key.substr(8);
    if (state.settings.Has(name)) state.settings.Put(name, value);
    return true;
  }
  if (key == "User") {
    auto f = SplitFields(value, ';', 4);
    // The size is tested before f[1] and f[2] are touched, since a short line yields fewer than
    // four fields. The hash comes last so that a semicolon within it would not split it.
    std::optional<AccessLevel> level = f.size() == 4 ? LevelOfGroup(f[1]) : std::nullopt;
    std::optional<std::string_view> lifetime = f.size() == 4 ? CanonicalLifetime(f[2]) : std::nullopt;
    if (!level || !lifetime) return false;
    state.users.Restore({std::string(f[0]), std::string(f[3]), *level, std::string(*lifetime)});
    return true;
  }
  if (key == "Account.MaxUsers") {
    std::optional<int> v = ParseIntIn(value, 1, Users::kMostUsers);
    // SetMaxUsers refuses a count below the number of users already there, so this line can fail
    // on a device that holds more accounts than the saved maximum.
    return v && state.users.SetMaxUsers(*v);
  }
  if (key == "Account.Anonymous") {
    state.users.SetAnonymousLogin(value == "1");
    return true;
  }
  if (key == "Clock.Offset") {
    std::optional<int64_t> v = ParseInt(value);
    if (v) state.clock.set_offsetMilliseconds(*v);
    return v.has_value();
  }
  if (key == "Ptz.Position") {
    int p[4];
    if (!Ints(SplitFields(value, ',', 4), p)) return false;
    state.ptz.MoveTo({p[0], p[1], p[2], p[3]});
    return true;
  }
  if (key == "Preset") {
    auto f = SplitFields(value, ',', 6);
    int p[5];
    // The name is the sixth field and may hold commas: "3,10,20,0,0,Gate,east" is preset 3 named
    // "Gate,east". Ints reads just the five numbers before it.
    if (f.size() != 6 || !Ints(f, p)) return false;
    state.ptz.RestorePreset({p[0], std::string(f[5]), {p[1], p[2], p[3], p[4]}});
    return true;
  }
  if (key.starts_with("Sequence.")) {
    // 9 is the length of "Sequence."; the number behind it must be from 1 to kSequences.
    std::optional<int> s = ParseIntIn(key.substr(9), 1, PtzState::kSequences);
    if (!s) return false;
    state.ptz.sequence(*s).name = value;
    return true;
  }
  // Each anchor line carries its sequence number as the first field, so it does not depend on the
  // Sequence line before it.
  if (key == "Anchor") {
    int a[8];
    if (!Ints(SplitFields(value, ',', 8), a)) return false;
    state.ptz.RestoreAnchor(a[0], {a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
    return true;
  }
  if (key == "Serial") {
    std::string bytes;
    // Two hex digits make one byte, so "0D0A" gives the bytes 13 and 10.
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
      unsigned v = 0;
      if (std::sscanf(std::string(value.substr(i, 2)).c_str(), "%2x", &v) != 1) return false;
      bytes.push_back(static_cast<char>(v));
    }
    state.serialBytes = bytes;
    return true;
  }
  if (key == "View") {
    // The upper bound comes from this device's facts, so a channel saved on a device with more
    // channels can fail here.
    std::optional<int> v = ParseIntIn(value, 0, state.facts.channels);
    if (v) state.viewChannel = *v;
    return v.has_value();
  }
  if (key == "ExtraOption") {
    std::optional<int> v = ParseIntIn(value, 0, 1);
    if (v) state.extraOption = *v;
    return v.has_value();
  }
  return false;
}

}  // namespace

std::string StateText(const DeviceState& state) {
  std::ostringstream out;
  out << kFirstLine << "\n";
  for (const Setting& setting : state.settings.all()) out << "Setting." << setting.key << "=" << setting.value << "\n";
  // Comes before the users, because SetMaxUsers compares the count with the accounts present when
  // its line is read.
  out << "Account.MaxUsers=" << state.users.maxUsers() << "\n";
  out << "Account.Anonymous=" << (state.users.anonymousLogin() ? 1 : 0) << "\n";
  for (const User& user : state.users.all()) {
    out << "User=" << user.name << ";" << GroupName(user.level) << ";" << user.lifetime << ";" << user.passwordHash
        << "\n";
  }
  out << "Clock.Offset=" << state.clock.offsetMilliseconds() << "\n";
  out << "Ptz.Position=" << Position(state.ptz.position()) << "\n";
  for (const Preset& preset : state.ptz.presets()) {
    out << "Preset=" << preset.number << "," << Position(preset.position) << "," << preset.name << "\n";
  }
  for (int s = 1; s <= PtzState::kSequences; ++s) {
    const CruiseSequence& sequence = state.ptz.sequence(s);
    out << "Sequence." << s << "=" << sequence.name << "\n";
    for (const CruiseAnchor& a : sequence.anchors) {
      out << "Anchor=" << s << "," << a.number << "," << a.presetNumber << "," << a.dwellTime << "," << a.speedPan
          << "," << a.speedTilt << "," << a.speedZoom << "," << a.speedFocus << "\n";
    }
  }
  out << "Serial=" << HexOf(state.serialBytes) << "\n";
  out << "View=" << state.viewChannel << "\n";
  out << "ExtraOption=" << state.extraOption << "\n";
  return out.str();
}

// Applies the lines in order and stops at the first bad one. Lines before it stay applied, so
// after false the state is a mixture and not the one passed in.
bool ApplyStateText(std::string_view text, DeviceState& state, std::string& error) {
  if (!text.starts_with(kFirstLine)) {
    error = "not a dvrsim state file";
    return false;
  }
  int number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline the rest becomes empty, which ends the loop after this last line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first equals sign, so a value may contain more of them.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos || !ApplyLine(line.substr(0, equals), line.substr(equals + 1), state)) {
      error = "state file line " + std::to_string(number) + " is not understood: " + std::string(line.substr(0, 80));
      return false;
    }
  }
  return true;
}

bool SaveStateFile(const std::string& path, const DeviceState& state, std::string& error) {
  const std::string text = StateText(state);
  const std::string temporary = path + ".tmp";
  // The file holds password hashes: only its owner reads it.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  size_t written = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
  // interrupted by a signal is simply repeated.
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  const bool synced = written == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  // The rename is tried only after a complete, synced write, so a failure leaves the file at
  // `path` as it was.
  if (!synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool LoadStateFile(const std::string& path, DeviceState& state, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::ostringstream text;
  text << in.rdbuf();
  return ApplyStateText(text.str(), state, error);
}

}  // namespace dvrsim
