// The player's words and what each does.
#include "host/src/jobs/play_control.h"

#include <algorithm>
#include <charconv>

namespace dvrview {

namespace {

// Turns a line of text into a PlayCommand and carries it out on a PlaySlot. ParsePlayCommand looks
// the first word up in kWords, and PlayCommandText searches the same table by action to get the
// word back. ApplyPlayCommand makes the matching slot call and passes on its result. A relative
// seek stays a distance until it is applied, since only then is the slot asked for its position.
struct Word {
  const char* text;
  PlayAction action;
};

// Words are matched exactly, including letter case. The help text in PlayCommandWords is written
// separately and has to be changed along with this table.
constexpr Word kWords[] = {
    {"play", PlayAction::kPlay},       {"pause", PlayAction::kPause},       {"step", PlayAction::kStepForward},
    {"back", PlayAction::kStepBackward}, {"fast", PlayAction::kFast},       {"reverse", PlayAction::kRewind},
    {"seek", PlayAction::kSeek},       {"next", PlayAction::kNext},         {"previous", PlayAction::kPrevious},
    {"restart", PlayAction::kRestart},
};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<PlayCommand> ParsePlayCommand(std::string_view text) {
  text = Trimmed(text);
  // Without a space find gives npos, and substr then takes the whole text as the word.
  const size_t space = text.find(' ');
  const std::string_view word = text.substr(0, space);
  const std::string_view argument = space == std::string_view::npos ? std::string_view() : Trimmed(text.substr(space));
  for (const Word& known : kWords) {
    if (word != known.text) continue;
    PlayCommand command;
    command.action = known.action;
    if (known.action != PlayAction::kSeek) {
      // Only seek takes an argument, so "pause 5" is refused, not carried out as "pause".
      if (!argument.empty()) return std::nullopt;
      return command;
    }
    std::string_view number = argument;
    int sign = 1;
    // A sign makes the seek relative: "seek -30" gives relative and -30 seconds, "seek 30" the
    // position 30. The sign is taken off by hand because from_chars does not accept a plus.
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
      command.relative = true;
      sign = number.front() == '-' ? -1 : 1;
      number.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars stops at the first character that does not fit, so the comparison of end refuses
    // "30x". The largest number accepted is 31622400, the seconds of 366 days.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || value > 86400 * 366) {
      return std::nullopt;
    }
    command.seconds = sign * value;
    return command;
  }
  return std::nullopt;
}

std::string PlayCommandText(const PlayCommand& command) {
  std::string text = "play";
  for (const Word& known : kWords) {
    if (known.action == command.action) text = known.text;
  }
  if (command.action == PlayAction::kSeek) {
    text += " ";
    // Zero gets its plus too, so that "seek +0" reads back as relative; a negative number brings
    // its own minus.
    if (command.relative && command.seconds >= 0) text += "+";
    text += std::to_string(command.seconds);
  }
  return text;
}

const char* PlayCommandWords() {
  return "play, pause (or resume), step, back (one picture), fast, reverse (one level faster each), "
         "seek S (seconds into the file; +S and -S from here), next, previous (file), restart";
}

bool ApplyPlayCommand(PlaySlot& slot, const PlayCommand& command) {
  switch (command.action) {
    case PlayAction::kPlay: return slot.Play();
    case PlayAction::kPause: return slot.Pause();
    case PlayAction::kStepForward: return slot.StepForward();
    case PlayAction::kStepBackward: return slot.StepBackward();
    case PlayAction::kFast: return slot.Fast();
    case PlayAction::kRewind: return slot.Rewind();
    case PlayAction::kSeek: {
      int seconds = command.seconds;
      if (command.relative) {
        const PlayStatus status = slot.Status();
        // The fraction of a second is dropped, so 12.9 counts as 12. With no picture shown the
        // move counts from 0.
        seconds += status.frame ? static_cast<int>(status.frame->positionSeconds) : 0;
      }
      // A move back past the beginning lands on it: 5 seconds in, "seek -30" gives -25 and seeks
      // to 0.
      return slot.Seek(std::max(0, seconds));
    }
    case PlayAction::kNext: return slot.Next();
    case PlayAction::kPrevious: return slot.Previous();
    case PlayAction::kRestart: return slot.Restart();
  }
  // Reached only by a value outside the enumeration, as each action returns in the switch.
  return false;
}

}  // namespace dvrview
